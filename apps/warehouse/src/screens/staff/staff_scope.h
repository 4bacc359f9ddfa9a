#pragma once

// The provider scope the staff dialog works in: the application's root scope; or, for the dialog
// shown on its own (screenshots) with VELKARO_STAFF_DEMO set to "demo" or "empty", a scope over a
// demo company answered by a canned backend (no network, no database).
//
// Also the warehouses offered by the employee form, read once per company from the local database.

#include "models/warehouse.h"
#include "state/provider.h"

#include <QList>

namespace velkaro::staff {

// The company's warehouses by name, from the local database; kept until the company changes.
extern const vx::FutureProvider<QList<Warehouse>> localWarehousesForDialogProvider;

vx::ProviderContainer* applicationScope();
// The demo scope, or null when no demo is asked for.
vx::ProviderContainer* demoScope();

}  // namespace velkaro::staff
