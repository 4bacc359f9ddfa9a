/*
 * Serves the storefront's categories and store kinds from the local database. Category changes are
 * not sent to the backend from here: they are put in the outbox within a local transaction, and
 * the outbox pushes them later. The client is used only to read which category ids the backend
 * already holds. Store kinds are replaced locally and nothing is queued for them. A failed write
 * throws to the caller.
 */
#include "data/storefront_settings_repository.h"

#include "common/ids.h"
#include "data/repository_queue.h"
#include "models/record_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <stdexcept>

namespace velkaro {

namespace {

PostgrestQuery backendIdsQuery(SupabaseClient* client, const QString& companyId) {
    if (!client) throw std::runtime_error("no backend client");
    PostgrestQuery query = client->from(QStringLiteral("categories")).select(QStringLiteral("id"));
    query.eq(QStringLiteral("company_id"), companyId).order(QStringLiteral("id"));
    return query;
}

// The backend row of a local category: the columns the backend keeps, none for an empty value.
QVariantMap remoteCategory(const Row& row) {
    // All five keys are set even where the value is none, so these maps share one key set. The
    // outbox joins upserts into one request only when their keys are equal; leaving out an empty
    // column would split them.
    QVariantMap remote;
    for (const char* column : {"id", "company_id", "name", "image_url", "parent_id"}) {
        const QString key = QString::fromLatin1(column);
        const QVariant value = row.value(key);
        remote.insert(key, json::isNone(value) ? QVariant() : value);
    }
    return remote;
}

}  // namespace

StorefrontSettingsRepository::StorefrontSettingsRepository(SupabaseClient* client, PowerSyncDb* db,
                                                           SyncOutbox* outbox)
    : m_client(client), m_db(db), m_outbox(requireQueue(db, outbox)) {}

PowerSyncDb& StorefrontSettingsRepository::db() const {
    if (!m_db) throw std::runtime_error("no local database");
    return *m_db;
}

QCoro::Task<Rows> StorefrontSettingsRepository::productCategories(QString companyId) {
    return db().getAll(QStringLiteral("SELECT id, name, image_url, company_id, parent_id FROM categories "
                                      "WHERE company_id = ? ORDER BY name"),
                       {companyId});
}

// Rows are compared by id alone. With local ids a, b and c and backend ids a and c, only b is
// queued and 1 is returned. The backend's ids are read first, so a failed read throws before
// anything is queued.
QCoro::Task<int> StorefrontSettingsRepository::sendMissingCategories(QString companyId, Rows local) {
    if (local.isEmpty()) co_return 0;
    const QJsonArray held = co_await backendIdsQuery(m_client, companyId).fetchAll();
    QSet<QString> known;
    for (const QJsonValue& row : held) known.insert(row.toObject().value(QLatin1String("id")).toString());
    QList<QVariantMap> missing;
    for (const Row& row : local) {
        const QString id = row.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || known.contains(id)) continue;
        missing << remoteCategory(row);
    }
    if (missing.isEmpty()) co_return 0;
    SyncOutbox* outbox = m_outbox;
    // One transaction holds all the rows, so either every missing category is queued or none is.
    // The lambda carries its own copy of the rows.
    const std::function<void(Transaction&)> write = [missing, outbox](Transaction& tx) {
        for (const QVariantMap& row : missing) outbox->enqueueIn(tx, QStringLiteral("categories"), QStringLiteral("upsert"), row);
    };
    co_await db().writeTransaction(write);
    co_return int(missing.size());
}

QCoro::Task<> StorefrontSettingsRepository::setCategoryImage(QString categoryId, QString url) {
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [categoryId, url, outbox](Transaction& tx) {
        const QVariantList byId{categoryId};
        // Read in the same transaction as the update, so the company is that of the row being
        // changed. If the category is not held locally, the UPDATE touches no row but the backend
        // update is still queued, and the outbox files it under its current company.
        const std::optional<Row> local =
            tx.getOptional(QStringLiteral("SELECT company_id FROM categories WHERE id = ?"), byId);
        tx.execute(QStringLiteral("UPDATE categories SET image_url = ? WHERE id = ?"), {url, categoryId});
        QVariantMap queued{{QStringLiteral("id"), categoryId}, {QStringLiteral("image_url"), url}};
        // The queue row belongs to the category's company, whoever is signed in when it is pushed.
        if (local && !json::isNone(local->value(QStringLiteral("company_id"))))
            queued.insert(QStringLiteral("company_id"), local->value(QStringLiteral("company_id")));
        outbox->enqueueIn(tx, QStringLiteral("categories"), QStringLiteral("update"), queued);
    };
    co_await db().writeTransaction(write);
}

QCoro::Task<> StorefrontSettingsRepository::replaceLocalStoreKinds(QString warehouseId, QStringList ids) {
    // Delete and inserts share one transaction, so a failed insert leaves the old kinds in place.
    // An empty list leaves the warehouse with none.
    const std::function<void(Transaction&)> write = [warehouseId, ids](Transaction& tx) {
        tx.execute(QStringLiteral("DELETE FROM warehouse_store_categories WHERE warehouse_id = ?"), {warehouseId});
        for (const QString& id : ids)
            tx.execute(QStringLiteral("INSERT INTO warehouse_store_categories (id, warehouse_id, store_category_id) "
                                      "VALUES (?, ?, ?)"),
                       {newUuid(), warehouseId, id});
    };
    co_await db().writeTransaction(write);
}

}  // namespace velkaro
