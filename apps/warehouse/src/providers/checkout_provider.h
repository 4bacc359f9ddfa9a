#pragma once

// The session and the warehouse list as the checkout reads them when it posts a sale and hands its
// receipt on.

#include "models/warehouse.h"
#include "providers/auth_provider.h"
#include "providers/warehouses_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QList>

namespace velkaro {

inline const vx::Provider<AuthState> checkoutSessionProvider{
    "checkoutSession", [](vx::Ref& ref) { return ref.watch(authProvider); }};
inline const vx::Provider<vx::AsyncValue<QList<Warehouse>>> checkoutWarehousesProvider{
    "checkoutWarehouses", [](vx::Ref& ref) { return ref.watch(warehousesProvider); }};

}  // namespace velkaro
