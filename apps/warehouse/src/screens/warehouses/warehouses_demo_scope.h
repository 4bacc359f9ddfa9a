#pragma once

// The scope the warehouse selection screen works in when shown on its own (screenshots) with
// VELKARO_WAREHOUSES_DEMO set: "groups" (a company with groups and warehouses) or "empty" (a company
// without either), signed in as the owner, on a local database of its own and without a backend.

#include "state/provider.h"

#include <functional>

namespace velkaro::warehouses {

// Calls back with the demo scope once its database is ready, or with null when no demo is asked for.
void withWarehousesDemoScope(std::function<void(vx::ProviderContainer*)> ready);

}  // namespace velkaro::warehouses
