#pragma once

#include "state/provider.h"

namespace velkaro {

// The root provider scope of the running application, created by the boot sequence; screen
// controllers built from QML take it from here. Null until the boot sequence has created it.
vx::ProviderContainer* rootContainer();
void setRootContainer(vx::ProviderContainer* container);

}  // namespace velkaro
