#include "data/client_repository.h"

#include "data/employee_repository.h"
#include "data/repository_queue.h"
#include "models/record_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcClients, "velkaro.clients")

namespace {

const QString kClients = QStringLiteral("clients");
// How often a repayment reads the debt again after another writer changed it under it.
constexpr int kPayDebtAttempts = 8;

const QString kPendingClient = QStringLiteral(
    "SELECT 1 FROM sync_outbox WHERE synced_at IS NULL AND table_name = 'clients' "
    "AND json_extract(payload, '$.id') = ? LIMIT 1");

// The debt a read gave, as the exact text the conditional write compares with.
QString debtFilterText(double debt) {
    return QString::number(debt, 'g', QLocale::FloatingPointShortest);
}

// The local row after a repayment, which the backend already holds. A row with a sale still queued
// keeps that sale's debt: it is lowered by the amount rather than set to the backend's figure, which
// does not hold the sale yet. The queued sale carries the debt as a move, so its push adds to the
// repaid figure and nothing more is queued here.
std::function<void(Transaction&)> localDebtWrite(const QString& id, double amount, double next) {
    return [id, amount, next](Transaction& tx) {
        const bool queue = tx.getOptional(QStringLiteral(
                                              "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sync_outbox'"))
                               .has_value();
        if (!queue || !tx.getOptional(kPendingClient, {id})) {
            tx.execute(QStringLiteral("UPDATE clients SET debt = ? WHERE id = ?"), {next, id});
            return;
        }
        tx.execute(QStringLiteral("UPDATE clients SET debt = MAX(COALESCE(debt, 0) - ?, 0) WHERE id = ?"), {amount, id});
    };
}

}  // namespace

const QString kClientSalesSql = QStringLiteral(
    "SELECT s.*, e.name AS employee_name, "
    "COALESCE((SELECT json_group_array(json_object('id', si.id, 'product_name', si.product_name, "
    "'quantity', si.quantity, 'selling_price', si.selling_price)) "
    "FROM sale_items si WHERE si.sale_id = s.id), '[]') AS items "
    "FROM sales s LEFT JOIN employees e ON s.employee_id = e.id "
    "WHERE s.client_id = ? ORDER BY s.created_at DESC");

ClientRepository::ClientRepository(SupabaseClient* client, PowerSyncDb* db, SyncOutbox* outbox)
    : m_client(client), m_db(db), m_outbox(requireQueue(db, outbox)) {}

CacheTarget ClientRepository::localTarget() {
    CacheTarget target;
    target.table = kClients;
    target.columns = {"id",   "company_id",  "name", "phone",           "email",     "type",      "total_spent",
                      "debt", "purchases_count", "notes", "is_active", "created_at", "updated_at"};
    return target;
}

QCoro::Task<CachedRows> ClientRepository::cacheRows(QJsonArray rows, QueueMark asked) {
    if (!m_db) co_return CachedRows();
    CacheTarget target = localTarget();
    target.asked = std::move(asked);
    co_return co_await cacheBackendRows(*m_db, std::move(target), std::move(rows));
}

QCoro::Task<QueueMark> ClientRepository::queueMark() {
    if (!m_db) co_return QueueMark();
    co_return co_await markQueue(*m_db);
}

QCoro::Task<Client> ClientRepository::createClient(QString companyId, ClientValues v) {
    const QString now = localTimestamp();
    QJsonObject row;
    row.insert(QStringLiteral("company_id"), companyId);
    row.insert(QStringLiteral("name"), v.name);
    row.insert(QStringLiteral("phone"), json::value(v.phone));
    row.insert(QStringLiteral("email"), json::value(v.email));
    row.insert(QStringLiteral("type"), v.type);
    row.insert(QStringLiteral("notes"), json::value(v.notes));
    row.insert(QStringLiteral("total_spent"), 0.0);
    row.insert(QStringLiteral("debt"), 0.0);
    row.insert(QStringLiteral("purchases_count"), 0);
    row.insert(QStringLiteral("is_active"), true);
    row.insert(QStringLiteral("created_at"), now);
    row.insert(QStringLiteral("updated_at"), now);
    const QJsonValue stored = co_await m_client->from(kClients).insert(row).select().single().execute();
    if (!stored.isObject()) throw std::runtime_error("the backend gave no stored client");
    Client client = Client::fromJson(stored.toObject());
    // The point of sale counts sales on the local row: a client made here can be sold to at once.
    QJsonArray rows;
    rows.append(stored);
    co_await cacheRows(std::move(rows));
    co_return client;
}

QCoro::Task<> ClientRepository::updateClient(QString clientId, ClientValues v) {
    QJsonObject row;
    row.insert(QStringLiteral("name"), v.name);
    if (v.phone) row.insert(QStringLiteral("phone"), *v.phone);
    if (v.email) row.insert(QStringLiteral("email"), *v.email);
    row.insert(QStringLiteral("type"), v.type);
    if (v.notes) row.insert(QStringLiteral("notes"), *v.notes);
    row.insert(QStringLiteral("updated_at"), localTimestamp());
    // Asks for the row back: an update that row-level security hides matches nothing and must not
    // pass for a success.
    const QJsonValue changed =
        co_await m_client->from(kClients).update(row).eq(QStringLiteral("id"), clientId).select(QStringLiteral("id")).execute();
    if (changed.toArray().isEmpty()) throw std::runtime_error("no client with this id");
    if (!m_db) co_return;
    // Only the fields sent: the counters may hold a sale that is still on its way to the backend.
    QStringList sets;
    QVariantList params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << it.value().toString();
    }
    params << clientId;
    co_await m_db->execute(QStringLiteral("UPDATE clients SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE id = ?"),
                           params);
}

QCoro::Task<double> ClientRepository::payDebt(QString clientId, double amount) {
    for (int attempt = 0; attempt < kPayDebtAttempts; ++attempt) {
        const QJsonValue read = co_await m_client->from(kClients)
                                    .select(QStringLiteral("debt"))
                                    .eq(QStringLiteral("id"), clientId)
                                    .single()
                                    .execute();
        const QJsonValue debtValue = read.toObject().value(QStringLiteral("debt"));
        const double current = debtValue.isDouble() ? debtValue.toDouble() : 0.0;
        const double next = std::max(current - amount, 0.0);
        QJsonObject change;
        change.insert(QStringLiteral("debt"), next);
        change.insert(QStringLiteral("updated_at"), localTimestamp());
        // Written only while the debt is still the one read: a sale or another repayment in between
        // makes the write match nothing, and the debt is read again.
        PostgrestQuery write = m_client->from(kClients).update(change).eq(QStringLiteral("id"), clientId);
        if (debtValue.isDouble())
            write.eq(QStringLiteral("debt"), debtFilterText(current));
        else
            write.is(QStringLiteral("debt"), QVariant());
        const QJsonValue written = co_await write.select(QStringLiteral("debt")).execute();
        if (written.toArray().isEmpty()) continue;
        if (m_db) {
            const std::function<void(Transaction&)> writeLocal = localDebtWrite(clientId, amount, next);
            co_await m_db->writeTransaction(writeLocal);
        }
        co_return next;
    }
    throw std::runtime_error("the client's debt kept changing; the repayment was not written");
}

QCoro::Task<QList<QVariantMap>> ClientRepository::getClientSales(QString clientId) {
    QVariantList params;
    params << clientId;
    const Rows rows = co_await m_db->getAll(kClientSalesSql, params);
    co_return QList<QVariantMap>(rows.begin(), rows.end());
}

}  // namespace velkaro
