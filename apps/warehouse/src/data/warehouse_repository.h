#pragma once

// Writes of the warehouse structure: warehouses and their groups. Each change is written locally first,
// then mirrored once to the backend (best effort: a failure there is logged and the local change stays).
// A warehouse that joins a group receives zero-stock copies of the group's products, after its own row.

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "models/warehouse.h"
#include "models/warehouse_group.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcWarehouseRepository)

// A warehouse row (local or from the backend) as a record. The backend's warehouses have no
// is_active column, so a row without one counts as active.
Warehouse warehouseFromRow(QVariantMap row);

class WarehouseRepository {
public:
    using UuidGenerator = std::function<QString()>;

    // `db` may be null: every write then fails as a failed local write. Every change is written
    // locally and queued for the backend in one transaction through `outbox`, required with `db`.
    WarehouseRepository(SupabaseClient* client, PowerSyncDb* db, SyncOutbox* outbox, UuidGenerator uuid = {});

    // The new warehouse, or none when the local insert failed (logged).
    QCoro::Task<std::optional<Warehouse>> createWarehouse(
        QString companyId, QString name, std::optional<QString> address, std::optional<double> latitude,
        std::optional<double> longitude, std::optional<QString> floorInfo, std::optional<QString> groupId);
    // The new group, or none when the local insert failed (logged).
    QCoro::Task<std::optional<WarehouseGroup>> createWarehouseGroup(QString companyId, QString name);
    // These throw a failed local write to the caller.
    QCoro::Task<> renameWarehouse(QString warehouseId, QString name);
    QCoro::Task<> updateWarehouseGroup(QString warehouseId, std::optional<QString> groupId,
                                       QString companyId);
    QCoro::Task<> removeWarehouseFromGroup(QString warehouseId);
    QCoro::Task<> renameWarehouseGroup(QString groupId, QString name);
    // The warehouse's address and location (the delivery settings' narrow write).
    QCoro::Task<> updateAddress(QString warehouseId, QString address, double latitude, double longitude);

    // Copies the company's warehouses from the backend into the local database (new rows added,
    // known ones updated; a row whose change still waits in the write queue is left as it is here).
    // Never throws; false when the backend could not be read or the local write failed (logged).
    QCoro::Task<bool> seedWarehouses(QString companyId);

    // The local time as the local database writes it; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    // The group's products copied into a warehouse that joined it. Never throws; how many were copied.
    QCoro::Task<int> _copyProductsFromSiblings(QString companyId, QString groupId, QString targetWarehouseId,
                                               QString timestamp);
    PowerSyncDb& db() const;
    QString nowText() const;

    // The local statement and the queue row of one change, committed together.
    QCoro::Task<> _write(QString sql, QVariantList params, QString table, QString operation, QVariantMap row);

    SupabaseClient* m_client;
    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
    UuidGenerator m_uuid;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro
