#pragma once

#include "data/kitchen_analytics_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// The kitchen analytics' reads over the scope's local database; read by the screen, never watched.
extern const vx::Provider<std::shared_ptr<KitchenAnalyticsRepository>> kitchenAnalyticsRepositoryProvider;

}  // namespace velkaro
