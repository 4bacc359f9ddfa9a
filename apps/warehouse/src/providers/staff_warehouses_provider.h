#pragma once

// The warehouses offered by the employee form.

#include "models/warehouse.h"
#include "state/provider.h"

#include <QList>

namespace velkaro::staff {

// The company's warehouses by name, from the local database; kept until the company changes.
extern const vx::FutureProvider<QList<Warehouse>> localWarehousesForDialogProvider;

}  // namespace velkaro::staff
