#pragma once

// The warehouses a user of this session may enter, live from the local database: the company's
// warehouses, limited to the employee's allowed ones when that list is not empty, by name. Delivered
// again after every change to the warehouses table; rebuilt when the session changes.

#include "data/power_sync_db.h"
#include "data/warehouse_repository.h"
#include "models/warehouse.h"
#include "models/warehouse_group.h"
#include "state/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro {

// The statement and its parameters for one company and allowed list (none or empty: all).
struct WarehouseQuery {
    QString sql;
    QVariantList params;
};
// `extraFilter` is inserted after the company condition (it must start with " AND ").
WarehouseQuery warehouseListQuery(const QString& companyId, const std::optional<QStringList>& allowedIds,
                                  const QString& extraFilter = {});

// The body of a provider of the session's warehouses; `extraFilter` as for warehouseListQuery.
void watchSessionWarehouses(vx::Ref& ref, vx::StreamSink<QList<Warehouse>> sink,
                            const QString& extraFilter = {});

extern const vx::StreamProvider<QList<Warehouse>> warehousesProvider;

// The warehouses the selection screen offers (the company's, within the employee's allowed ones,
// without food and restaurant stores) and the company's groups, both live from the local database.
extern const vx::StreamProvider<QList<Warehouse>> _localWarehousesProvider;
extern const vx::StreamProvider<QList<WarehouseGroup>> _warehouseGroupsProvider;

}  // namespace velkaro
