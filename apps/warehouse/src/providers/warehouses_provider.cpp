/*
 * Streams the warehouses and warehouse groups of the current company from the local database. The
 * two warehouse streams share watchSessionWarehouses, which takes the company and the employee's
 * allowed warehouses from the session, has warehouseListQuery build the SQL and feeds the watched
 * rows into the sink. They differ only in an extra filter.
 */
#include "providers/warehouses_provider.h"

#include "providers/auth_provider.h"

namespace velkaro {

WarehouseQuery warehouseListQuery(const QString& companyId, const std::optional<QStringList>& allowedIds,
                                  const QString& extraFilter) {
    // The extra filter is pasted in as SQL text, so it must begin with " AND" and hold no
    // placeholders, since no parameters come with it.
    WarehouseQuery q{QStringLiteral("SELECT * FROM warehouses WHERE organization_id = ?") + extraFilter,
                     {companyId}};
    // An empty list restricts nothing, just like no list. Ids a and b add "id IN (?,?)" and bind
    // after the company, in placeholder order.
    if (allowedIds && !allowedIds->isEmpty()) {
        QStringList marks;
        for (const QString& id : *allowedIds) {
            marks << QStringLiteral("?");
            q.params << id;
        }
        q.sql += QStringLiteral(" AND id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    q.sql += QStringLiteral(" ORDER BY name");
    return q;
}

void watchSessionWarehouses(vx::Ref& ref, vx::StreamSink<QList<Warehouse>> sink, const QString& extraFilter) {
    const std::optional<Company> company = ref.watch(currentCompanyProvider);
    const AuthState& session = ref.watch(authProvider);
    if (!company) {
        // Without a company the stream still delivers an empty list, and no query is watched.
        sink.add({});
        return;
    }
    std::optional<QStringList> allowed;
    if (session.currentEmployee) allowed = session.currentEmployee->allowedWarehouses();
    const WarehouseQuery q = warehouseListQuery(company->id(), allowed, extraFilter);
    watchQueryInto(ref, std::move(sink), q.sql, q.params,
                   [](const Rows& rows) { return recordsFrom<Warehouse>(rows, warehouseFromRow); });
}

const vx::StreamProvider<QList<Warehouse>> warehousesProvider{
    "warehousesProvider", [](vx::Ref& ref, vx::StreamSink<QList<Warehouse>> sink) {
        watchSessionWarehouses(ref, std::move(sink));
    }};

const vx::StreamProvider<QList<Warehouse>> _localWarehousesProvider{
    "_localWarehousesProvider", [](vx::Ref& ref, vx::StreamSink<QList<Warehouse>> sink) {
        // Leaves out a warehouse as soon as one of its categories is among the three; a warehouse
        // without categories stays in.
        watchSessionWarehouses(
            ref, std::move(sink),
            QStringLiteral(" AND id NOT IN (  SELECT warehouse_id FROM warehouse_store_categories   WHERE "
                           "store_category_id IN ('food', 'cafe', 'restaurant'))"));
    }};

const vx::StreamProvider<QList<WarehouseGroup>> _warehouseGroupsProvider{
    "_warehouseGroupsProvider", [](vx::Ref& ref, vx::StreamSink<QList<WarehouseGroup>> sink) {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        if (!company) {
            sink.add({});
            return;
        }
        watchQueryInto(ref, std::move(sink),
                       QStringLiteral("SELECT * FROM warehouse_groups WHERE company_id = ? ORDER BY name"),
                       {company->id()}, [](const Rows& rows) {
                           return recordsFrom<WarehouseGroup>(
                               rows, [](const Row& row) { return WarehouseGroup::fromJson(row); });
                       });
    }};

}  // namespace velkaro
