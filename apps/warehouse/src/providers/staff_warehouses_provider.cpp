/*
 * Reads the current company's warehouses from the local database, in the order the query gives
 * them, and turns each row into a Warehouse.
 */
#include "providers/staff_warehouses_provider.h"

#include "data/power_sync_db.h"
#include "providers/auth_provider.h"

namespace velkaro::staff {

namespace {

// The id is taken by value so that it lives in the coroutine's frame across the await.
QCoro::Task<QList<Warehouse>> readLocalWarehouses(PowerSyncDb* db, QString companyId) {
    const QString sql =
        QString::fromLatin1("SELECT * FROM warehouses WHERE organization_id = ? ORDER BY name");
    const QVariantList params{companyId};
    const Rows rows = co_await db->getAll(sql, params);
    QList<Warehouse> out;
    for (const Row& row : rows) out << Warehouse::fromJson(row);
    co_return out;
}

// Wraps a ready list as a task, so both branches of the provider's lambda return the same type.
QCoro::Task<QList<Warehouse>> fixedWarehouses(QList<Warehouse> warehouses) {
    co_return warehouses;
}

}  // namespace

const vx::FutureProvider<QList<Warehouse>> localWarehousesForDialogProvider{
    "localWarehousesForDialog", [](vx::Ref& ref) -> QCoro::Task<QList<Warehouse>> {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        if (!company) return fixedWarehouses({});
        return readLocalWarehouses(ref.watch(powerSyncDbProvider), company->id());
    }};

}  // namespace velkaro::staff
