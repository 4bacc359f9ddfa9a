#include "warehouses_provider.h"

#include "providers/auth_provider.h"

#include <memory>

namespace velkaro {

WarehouseQuery warehouseListQuery(const QString& companyId, const std::optional<QStringList>& allowedIds,
                                  const QString& extraFilter) {
    WarehouseQuery q{QStringLiteral("SELECT * FROM warehouses WHERE organization_id = ?") + extraFilter,
                     {companyId}};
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

Warehouse warehouseFromRow(Row row) {
    const QVariant active = row.value(QStringLiteral("is_active"));
    if (!active.isValid() || active.isNull()) row.insert(QStringLiteral("is_active"), 1);
    return Warehouse::fromJson(row);
}

const vx::StreamProvider<QList<Warehouse>> warehousesProvider{
    "warehousesProvider", [](vx::Ref& ref, vx::StreamSink<QList<Warehouse>> sink) {
        const std::optional<Company> company = ref.watch(currentCompanyProvider);
        const AuthState& session = ref.watch(authProvider);
        if (!company) {
            sink.add({});
            return;
        }
        std::optional<QStringList> allowed;
        if (session.currentEmployee) allowed = session.currentEmployee->allowedWarehouses();
        const WarehouseQuery q = warehouseListQuery(company->id(), allowed);
        PowerSyncDb* db = ref.watch(powerSyncDbProvider);
        auto subscription = std::make_shared<vx::Subscription>(db->watch(
            q.sql, q.params,
            [sink](const Rows& rows) {
                QList<Warehouse> out;
                out.reserve(rows.size());
                try {
                    for (const Row& row : rows) out << warehouseFromRow(row);
                } catch (const std::exception& e) {
                    sink.addError(QString::fromUtf8(e.what()));
                    return;
                }
                sink.add(std::move(out));
            },
            [sink](const QString& error) { sink.addError(error); }));
        ref.onDispose([subscription] { subscription->close(); });
    }};

}  // namespace velkaro
