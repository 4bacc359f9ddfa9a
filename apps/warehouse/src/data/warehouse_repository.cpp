/*
 * Keeps warehouses and their groups in the local database and queues the changes for the backend.
 * A write method builds an SQL statement with its parameters and, apart from them, a map of the
 * columns to send, then hands both to _write, which commits them in one transaction. Creating a
 * warehouse in a group or moving one into it afterwards copies the group's products, in a separate
 * step whose failure does not undo the first. Seeding runs the other way, from the backend into
 * the local table, and queues nothing. The create methods and seeding turn exceptions into an
 * empty or false result, while the renames and other updates let them through.
 */
#include "data/warehouse_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/repository_queue.h"
#include "data/sibling_products.h"
#include "models/record_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcWarehouseRepository, "velkaro.warehouses.repository")

using json::variant;

WarehouseRepository::WarehouseRepository(SupabaseClient* client, PowerSyncDb* db, SyncOutbox* outbox,
                                         UuidGenerator uuid)
    : m_client(client),
      m_db(db),
      m_outbox(requireQueue(db, outbox)),
      m_uuid(std::move(uuid)),
      m_now([] { return QDateTime::currentDateTime(); }) {
    // Calling an empty std::function throws std::bad_function_call, so a missing generator is
    // replaced before the first id is needed.
    if (!m_uuid) m_uuid = newUuid;
}

// The row is taken by value, so filling in the default does not alter the caller's map.
Warehouse warehouseFromRow(QVariantMap row) {
    const QVariant active = row.value(QStringLiteral("is_active"));
    // Absent and NULL are treated alike; a stored value such as 0 is passed on untouched, so a
    // warehouse marked inactive is not switched on here.
    if (!active.isValid() || active.isNull()) row.insert(QStringLiteral("is_active"), true);
    return Warehouse::fromJson(row);
}

// Reads the company's rows, turns them into parameter lists and upserts them in one transaction.
// Rows the backend no longer returns are not deleted locally, and an empty answer still counts as
// success.
QCoro::Task<bool> WarehouseRepository::seedWarehouses(QString companyId) {
    // This one list sets the column names, the order of the parameters and the update clause, so a
    // column added here reaches all three. is_active is left out: a conflict update keeps the
    // local flag, and a row that lacks one is read as active by warehouseFromRow.
    static const QStringList columns{"id",       "organization_id", "group_id",   "name",       "address",
                                     "latitude", "longitude",       "floor_info", "created_at", "updated_at"};
    try {
        // Thrown inside the try so that a missing client ends like a failed read: logged, and
        // false returned.
        if (!m_client) throw std::runtime_error("no backend client");
        PostgrestQuery query = m_client->from(QStringLiteral("warehouses"));
        query.select().eq(QStringLiteral("organization_id"), companyId).order(QStringLiteral("id"));
        const QJsonArray rows = co_await query.fetchAll();
        QList<QVariantList> values;
        for (const QJsonValue v : rows) {
            const QVariantMap row = v.toObject().toVariantMap();
            // Only this company's rows, whatever the answer holds.
            if (row.value(QStringLiteral("organization_id")).toString() != companyId) continue;
            QVariantList params;
            for (const QString& c : columns) {
                const QVariant value = row.value(c);
                // A JSON null becomes a QVariant that holds a null pointer value; it is swapped
                // for an empty QVariant, the same as for a column missing from the answer. On
                // conflict, such a column overwrites the local value with NULL.
                params << (value.isNull() ? QVariant() : value);
            }
            values << params;
        }
        // Each column gives one placeholder, and each but id one assignment, such as "name =
        // excluded.name". The id is the conflict key, so it has nothing to update.
        QStringList marks, updates;
        for (const QString& c : columns) {
            marks << QStringLiteral("?");
            if (c != QLatin1String("id")) updates << c + QStringLiteral(" = excluded.") + c;
        }
        // A row whose local change has not reached the backend keeps its local values.
        const QString sql =
            QStringLiteral(
                "INSERT INTO warehouses (%1) VALUES (%2) ON CONFLICT(id) DO UPDATE SET %3 "
                "WHERE NOT EXISTS (SELECT 1 FROM sync_outbox WHERE synced_at IS NULL AND "
                "table_name = 'warehouses' AND json_extract(payload, '$.id') = warehouses.id)")
                .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                     updates.join(QStringLiteral(", ")));
        // The rows share one transaction, so an error on one of them leaves the table as it was
        // before seeding.
        const std::function<void(Transaction&)> write = [sql, values](Transaction& tx) {
            for (const QVariantList& params : values) tx.execute(sql, params);
        };
        co_await db().writeTransaction(write);
        // Counts the rows handed to the statement, including those whose update the WHERE clause
        // held back.
        qCDebug(lcWarehouseRepository) << "warehouses seeded:" << values.size();
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcWarehouseRepository).noquote() << "Seeding warehouses failed: " << errorText(e);
    }
    co_return false;
}

// Turns a null database into an exception, so callers need no check of their own: createWarehouse
// answers none, while renameWarehouse passes the error on.
PowerSyncDb& WarehouseRepository::db() const {
    if (!m_db) throw std::runtime_error("no local database");
    return *m_db;
}

QString WarehouseRepository::nowText() const {
    return json::formatDateTime(m_now());
}

QCoro::Task<std::optional<Warehouse>> WarehouseRepository::createWarehouse(
    QString companyId, QString name, std::optional<QString> address, std::optional<double> latitude,
    std::optional<double> longitude, std::optional<QString> floorInfo, std::optional<QString> groupId) {
    try {
        // The id is made here, not by the database, because the local row, the queue row, the
        // copied products and the returned record all need the same one.
        const QString id = m_uuid();
        const QString now = nowText();
        // Bound by position: the order must follow the column list of the statement below, with 1
        // for is_active and the same time for created_at and updated_at.
        const QVariantList params{id,
                                  companyId,
                                  name,
                                  variant(address),
                                  variant(latitude),
                                  variant(longitude),
                                  variant(floorInfo),
                                  variant(groupId),
                                  1,
                                  now,
                                  now};
        const QString sql = QStringLiteral(
            "INSERT INTO warehouses (id, organization_id, name, address, latitude, longitude, "
            "floor_info, group_id, is_active, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // What the backend gets is narrower than the local row: is_active is left out, as the
        // backend's table has no such column, and so is updated_at.
        QVariantMap row;
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("organization_id"), companyId);
        row.insert(QStringLiteral("name"), name);
        row.insert(QStringLiteral("address"), variant(address));
        row.insert(QStringLiteral("latitude"), variant(latitude));
        row.insert(QStringLiteral("longitude"), variant(longitude));
        row.insert(QStringLiteral("floor_info"), variant(floorInfo));
        row.insert(QStringLiteral("group_id"), variant(groupId));
        row.insert(QStringLiteral("created_at"), now);
        co_await _write(sql, params, QStringLiteral("warehouses"), QStringLiteral("upsert"), row);
        // Runs only once the warehouse is committed, so the products never point to a warehouse
        // that failed to store. An empty group id counts as no group. A failed copy is caught
        // inside the helper, and the new warehouse is still returned.
        if (groupId && !groupId->isEmpty()) co_await _copyProductsFromSiblings(companyId, *groupId, id, now);
        Warehouse::Data d;
        d.id = id;
        d.companyId = companyId;
        d.groupId = groupId;
        d.name = name;
        d.address = address;
        d.latitude = latitude;
        d.longitude = longitude;
        d.floorInfo = floorInfo;
        d.isActive = true;
        d.createdAt = QDateTime::currentDateTime();
        co_return Warehouse(std::move(d));
    } catch (const std::exception& e) {
        qCWarning(lcWarehouseRepository).noquote() << "Error creating warehouse: " << errorText(e);
    }
    co_return std::nullopt;
}

// Follows createWarehouse without the product copy, as a new group has no members yet. Groups keep
// their company in company_id, whereas warehouses use organization_id.
QCoro::Task<std::optional<WarehouseGroup>> WarehouseRepository::createWarehouseGroup(QString companyId,
                                                                                     QString name) {
    try {
        const QString id = m_uuid();
        const QString now = nowText();
        const QVariantList params{id, companyId, name, now};
        const QString sql = QStringLiteral(
            "INSERT INTO warehouse_groups (id, company_id, name, created_at) VALUES (?, ?, ?, ?)");
        QVariantMap row;
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("company_id"), companyId);
        row.insert(QStringLiteral("name"), name);
        row.insert(QStringLiteral("created_at"), now);
        co_await _write(sql, params, QStringLiteral("warehouse_groups"), QStringLiteral("upsert"), row);
        WarehouseGroup::Data d;
        d.id = id;
        d.companyId = companyId;
        d.name = name;
        d.createdAt = QDateTime::currentDateTime();
        co_return WarehouseGroup(std::move(d));
    } catch (const std::exception& e) {
        qCWarning(lcWarehouseRepository).noquote() << "Error creating warehouse group: " << errorText(e);
    }
    co_return std::nullopt;
}

// The queue row names just the id and the changed column, so the queued update carries no stale
// copies of the warehouse's other fields.
QCoro::Task<> WarehouseRepository::renameWarehouse(QString warehouseId, QString name) {
    const QVariantList params{name, nowText(), warehouseId};
    const QString sql = QStringLiteral("UPDATE warehouses SET name = ?, updated_at = ? WHERE id = ?");
    QVariantMap row;
    row.insert(QStringLiteral("id"), warehouseId);
    row.insert(QStringLiteral("name"), name);
    co_await _write(sql, params, QStringLiteral("warehouses"), QStringLiteral("update"), row);
}

// Sets the group first and copies products second. With no group given the first write still runs,
// and only the copy is skipped.
QCoro::Task<> WarehouseRepository::updateWarehouseGroup(QString warehouseId, std::optional<QString> groupId,
                                                        QString companyId) {
    // Taken once so that the warehouse's updated_at and the timestamp passed to the product copy
    // agree.
    const QString now = nowText();
    const QVariantList params{variant(groupId), now, warehouseId};
    const QString sql = QStringLiteral("UPDATE warehouses SET group_id = ?, updated_at = ? WHERE id = ?");
    QVariantMap row;
    row.insert(QStringLiteral("id"), warehouseId);
    row.insert(QStringLiteral("group_id"), variant(groupId));
    co_await _write(sql, params, QStringLiteral("warehouses"), QStringLiteral("update"), row);
    // If the write above throws, this is not reached. A failure in here is only logged, so the
    // caller sees success once the warehouse has joined the group.
    if (groupId && !groupId->isEmpty())
        co_await _copyProductsFromSiblings(companyId, *groupId, warehouseId, now);
}

// Touches only the warehouse's group_id; products copied in when it joined stay where they are.
QCoro::Task<> WarehouseRepository::removeWarehouseFromGroup(QString warehouseId) {
    const QVariantList params{nowText(), warehouseId};
    const QString sql = QStringLiteral("UPDATE warehouses SET group_id = NULL, updated_at = ? WHERE id = ?");
    QVariantMap row;
    row.insert(QStringLiteral("id"), warehouseId);
    // The key has to be present with an empty value: without it the queue row would not mention
    // group_id at all.
    row.insert(QStringLiteral("group_id"), QVariant());
    co_await _write(sql, params, QStringLiteral("warehouses"), QStringLiteral("update"), row);
}

// Unlike the warehouse updates, this sets no updated_at, so the parameters are just the name and
// the id.
QCoro::Task<> WarehouseRepository::renameWarehouseGroup(QString groupId, QString name) {
    const QVariantList params{name, groupId};
    const QString sql = QStringLiteral("UPDATE warehouse_groups SET name = ? WHERE id = ?");
    QVariantMap row;
    row.insert(QStringLiteral("id"), groupId);
    row.insert(QStringLiteral("name"), name);
    co_await _write(sql, params, QStringLiteral("warehouse_groups"), QStringLiteral("update"), row);
}

QCoro::Task<> WarehouseRepository::updateAddress(QString warehouseId, QString address, double latitude,
                                                 double longitude) {
    // The id comes last because its placeholder stands in the WHERE clause, after those of the SET
    // list.
    const QVariantList params{address, latitude, longitude, nowText(), warehouseId};
    const QString sql =
        QStringLiteral("UPDATE warehouses SET address = ?, latitude = ?, longitude = ?, updated_at = ? WHERE id = ?");
    QVariantMap row;
    row.insert(QStringLiteral("id"), warehouseId);
    row.insert(QStringLiteral("address"), address);
    row.insert(QStringLiteral("latitude"), latitude);
    row.insert(QStringLiteral("longitude"), longitude);
    co_await _write(sql, params, QStringLiteral("warehouses"), QStringLiteral("update"), row);
}

// The common path of the single-row changes. Parameters are taken by value because a coroutine can
// outlive the caller's temporaries while it is suspended.
QCoro::Task<> WarehouseRepository::_write(QString sql, QVariantList params, QString table, QString operation,
                                          QVariantMap row) {
    // A local copy of the pointer lets the lambda capture it without capturing this.
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [sql, params, table, operation, row,
                                                     outbox](Transaction& tx) {
        // An exception from either call leaves the transaction uncommitted, so no change is stored
        // without its queue row, nor a queue row without its change. The number of rows the
        // statement matched is not checked.
        tx.execute(sql, params);
        outbox->enqueueIn(tx, table, operation, row);
    };
    co_await db().writeTransaction(write);
}

// Wraps copyGroupProductsInto so that its errors end here, since the warehouse's own change is
// already committed by then.
QCoro::Task<int> WarehouseRepository::_copyProductsFromSiblings(QString companyId, QString groupId,
                                                                QString targetWarehouseId,
                                                                QString timestamp) {
    try {
        const int copied = co_await copyGroupProductsInto(db(), m_outbox, m_uuid, companyId, groupId,
                                                          targetWarehouseId, timestamp);
        if (copied > 0)
            qCInfo(lcWarehouseRepository).noquote()
                << "Copied " << copied << " unique products to new warehouse " << targetWarehouseId;
        co_return copied;
    } catch (const std::exception& e) {
        qCWarning(lcWarehouseRepository).noquote()
            << "Error copying products to new warehouse (non-fatal): " << errorText(e);
    }
    // Zero therefore means either that there was nothing to copy or that the copy failed; only the
    // log tells them apart.
    co_return 0;
}

}  // namespace velkaro
