#pragma once

#include "screens/arrival/quick_create_requests.h"
#include "state/provider.h"

#include <memory>

namespace velkaro::arrival {

// The one queue of quick creation requests of a run: the wedge asks, the shown receipt screen answers.
extern const vx::Provider<std::shared_ptr<QuickCreateRequests>> quickCreateRequestsProvider;

}  // namespace velkaro::arrival
