#pragma once

// A small catalogue for looking at the product screen without a backend: three categories and a
// dozen products of one warehouse covering every stock zone ("demo"), or the categories alone
// ("empty").

#include "data/power_sync_db.h"

#include <qcorotask.h>
#include <QString>

namespace velkaro::inventory {

inline constexpr auto kDemoCompanyId = "demo-company";
inline constexpr auto kDemoWarehouseId = "demo-warehouse";

QCoro::Task<> seedDemoCatalogue(PowerSyncDb& db, QString kind);

}  // namespace velkaro::inventory
