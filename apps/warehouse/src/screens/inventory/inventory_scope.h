#pragma once

// The provider scope the product screen works in: the application's root scope; or, for the screen
// shown on its own (screenshots) with VELKARO_INVENTORY_DEMO set to "demo" or "empty", a scope over a
// demo catalogue in a local database of its own (a temporary file, no backend).

#include "state/provider.h"

#include <functional>

namespace velkaro::inventory {

vx::ProviderContainer* applicationScope();

// Calls back with the demo scope once its database is ready, or with null when no demo is asked for.
void withDemoScope(std::function<void(vx::ProviderContainer*)> ready);

}  // namespace velkaro::inventory
