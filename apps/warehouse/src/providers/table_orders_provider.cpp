/*
 * Feeds the terminal and the kitchen with live local queries, and keeps the local tables under
 * them in step with the backend. Realtime changes and refreshes wait as steps in m_steps; next
 * starts one at a time, and runStep either applies a single change or reads the open orders whole.
 * Both ways mark the write queue first, then fetch what they need, and last write orders, lines
 * and deletions through writeOrders in one transaction. The follow hands no rows to the screens
 * itself: they reach them through the database.
 */
#include "providers/table_orders_provider.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"
#include "data/backend_row_cache.h"
#include "data/dashboard_repository.h"
#include "data/power_sync_db.h"
#include "data/realtime/supabase_realtime_service.h"
#include "providers/auth_provider.h"
#include "providers/session_company_id.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

#include <exception>
#include <functional>

namespace velkaro {

Q_LOGGING_CATEGORY(lcTableOrders, "velkaro.table_orders")

const vx::StreamProvider<Rows> waiterPendingSalesProvider{
    "waiterPendingSalesProvider", [](vx::Ref& ref, vx::StreamSink<Rows> sink) {
        const std::optional<QString> warehouseId = ref.watch(selectedWarehouseIdProvider);
        // Without a selected warehouse no query is started and nothing is sent to the sink.
        if (!warehouseId) return;
        watchQueryInto(ref, std::move(sink),
                       QStringLiteral("SELECT * FROM sales WHERE warehouse_id = ? AND status IN ('pending', 'ready') "
                                      "ORDER BY created_at DESC"),
                       {*warehouseId}, [](const Rows& rows) { return rows; });
    }};

const vx::StreamProvider<Rows> kdsOrdersProvider{
    "kdsOrdersProvider", [](vx::Ref& ref, vx::StreamSink<Rows> sink) {
        const std::optional<QString> warehouseId = ref.watch(selectedWarehouseIdProvider);
        if (!warehouseId) return;
        watchQueryInto(ref, std::move(sink),
                       QStringLiteral("SELECT * FROM sales WHERE warehouse_id = ? AND status = 'pending' "
                                      "ORDER BY created_at ASC"),
                       {*warehouseId}, [](const Rows& rows) { return rows; });
    }};

namespace {

const QString kSales = QStringLiteral("sales");
const QString kSaleItems = QStringLiteral("sale_items");

// The same two statuses stand in openOrdersQuery and in the local query of readOpenOrders. They
// must change together: an order open locally but left out of the backend query would be taken for
// stale.
bool isOpen(const QString& status) {
    return status == QLatin1String("pending") || status == QLatin1String("ready");
}

// Orders and lines are written with the same settings, and with the column list the dashboard
// repository gives for the table.
CacheTarget target(const QString& table, const QueueMark& asked) {
    CacheTarget t;
    t.table = table;
    t.columns = DashboardRepository::pulledColumns(table);
    t.existing = CacheTarget::Existing::Merge;
    t.missing = CacheTarget::Missing::WriteNull;
    t.localTimes = true;
    t.asked = asked;
    return t;
}

// Deletes orders and their lines unless the write queue still holds a change of them.
void deleteOrders(Transaction& tx, const QStringList& ids, const QueueMark& asked) {
    if (ids.isEmpty()) return;
    // Decided per order: one with a waiting change is skipped whole, so its lines stay as well.
    const QSet<QString> kept = keptLocalIds(tx, kSales, asked);
    for (const QString& id : ids) {
        if (kept.contains(id)) continue;
        tx.execute(QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), {id});
        tx.execute(QStringLiteral("DELETE FROM sales WHERE id = ?"), {id});
    }
}

QVariantList variants(const QStringList& ids) {
    QVariantList out;
    for (const QString& id : ids) out << id;
    return out;
}

QStringList idsOf(const QJsonArray& rows) {
    QStringList ids;
    for (const QJsonValue& row : rows) ids << row.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery openOrdersQuery(SupabaseClient* client, const QString& warehouseId) {
    PostgrestQuery q = client->from(kSales).select(QStringLiteral("*"));
    q.eq(QStringLiteral("warehouse_id"), warehouseId)
        .in(QStringLiteral("status"), {QStringLiteral("pending"), QStringLiteral("ready")})
        .order(QStringLiteral("id"));
    return q;
}

PostgrestQuery salesByIdQuery(SupabaseClient* client, const QStringList& ids) {
    PostgrestQuery q = client->from(kSales).select(QStringLiteral("*"));
    q.in(QStringLiteral("id"), variants(ids)).order(QStringLiteral("id"));
    return q;
}

PostgrestQuery linesQuery(SupabaseClient* client, const QStringList& saleIds) {
    PostgrestQuery q = client->from(kSaleItems).select(QStringLiteral("*"));
    q.in(QStringLiteral("sale_id"), variants(saleIds)).order(QStringLiteral("id"));
    return q;
}

QCoro::Task<QJsonArray> linesOf(SupabaseClient* client, QStringList saleIds) {
    // Spares the request when there are no orders to ask about.
    if (saleIds.isEmpty()) co_return QJsonArray();
    QJsonArray lines = co_await linesQuery(client, saleIds).fetchAll();
    co_return lines;
}

// One local write of orders and their lines as the backend holds them, and of orders it holds no more.
// Made outside the coroutines: this compiler miscopies a lambda's captures taken from a coroutine frame.
std::function<void(Transaction&)> writeOrders(QueueMark asked, QJsonArray orders, QJsonArray lines, QStringList gone) {
    return [asked = std::move(asked), orders = std::move(orders), lines = std::move(lines),
            gone = std::move(gone)](Transaction& tx) {
        // The three steps share one mark and run in the caller's transaction, so an order and its
        // lines become visible together.
        writeBackendRows(tx, target(kSales, asked), orders);
        writeBackendRows(tx, target(kSaleItems, asked), lines);
        deleteOrders(tx, gone, asked);
    };
}

// The warehouse's open orders as the backend holds them, with their lines; and the local open orders
// it no longer holds as open, as it holds them now (or deleted when it holds them no more).
QCoro::Task<> readOpenOrders(SupabaseClient* client, PowerSyncDb* db, QString warehouseId) {
    // Taken before the first read, so the mark belongs to the moment the backend was asked and not
    // to the later write.
    const QueueMark asked = co_await markQueue(*db);
    const Rows localOpen = co_await db->getAll(
        QStringLiteral("SELECT id FROM sales WHERE warehouse_id = ? AND status IN ('pending', 'ready')"),
        variants(QStringList(warehouseId)));
    const QJsonArray open = co_await openOrdersQuery(client, warehouseId).fetchAll();
    const QStringList openIds = idsOf(open);
    QStringList stale;
    for (const Row& row : localOpen) {
        const QString id = row.value(QStringLiteral("id")).toString();
        // With a, b and c open locally and a and d open in the backend's answer, b and c are
        // stale.
        if (!openIds.contains(id)) stale << id;
    }
    QJsonArray settled;
    if (!stale.isEmpty()) settled = co_await salesByIdQuery(client, stale).fetchAll();
    // Starts from all stale ids and strikes out those the backend still returned, whatever their
    // status. If b comes back as completed and c does not come back, gone holds c alone.
    QStringList gone = stale;
    for (const QString& id : idsOf(settled)) gone.removeAll(id);
    // Only the orders in the open answer have their lines read; the settled ones are written as
    // bare orders.
    const QJsonArray lines = co_await linesOf(client, openIds);

    QJsonArray orders = open;
    for (const QJsonValue& row : settled) orders.append(row);
    // Nothing local has changed up to here, so a request that fails above leaves the tables as
    // they were.
    co_await db->writeTransaction(writeOrders(asked, orders, lines, gone));
}

// One change of a sale: an open order comes with its lines, read now, in the same local write.
QCoro::Task<> applyChange(SupabaseClient* client, PowerSyncDb* db, std::shared_ptr<PostgresChange> change) {
    const QueueMark asked = co_await markQueue(*db);
    if (change->eventType == QLatin1String("DELETE")) {
        // The id of a deleted sale is taken from the old record; without one there is nothing to
        // look up, and the step ends.
        const QString id = change->oldRecord.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) co_return;
        // Goes through the same write with no orders and no lines, so the deletion too passes over
        // an order with a waiting change.
        co_await db->writeTransaction(writeOrders(asked, QJsonArray(), QJsonArray(), QStringList(id)));
        co_return;
    }
    const QJsonObject record = change->record;
    const QString id = record.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) co_return;
    const bool open = isOpen(record.value(QStringLiteral("status")).toString());
    QJsonArray lines;
    // A closed order needs no request: its own record is written, with no lines passed along.
    if (open) lines = co_await linesOf(client, QStringList(id));
    QJsonArray orders;
    orders.append(record);
    co_await db->writeTransaction(writeOrders(asked, orders, lines, QStringList()));
}

// A null change means a read of all open orders. The arguments are held by value, so the change
// and the warehouse id last across the awaits. A std::exception is logged and the step ends
// normally, which lets the callback in next go on with the queue.
QCoro::Task<> runStep(SupabaseClient* client, PowerSyncDb* db, QString warehouseId,
                      std::shared_ptr<PostgresChange> change) {
    try {
        if (change)
            co_await applyChange(client, db, change);
        else
            co_await readOpenOrders(client, db, warehouseId);
    } catch (const std::exception& e) {
        // The next change or rejoin reads again; the screens keep showing the local rows.
        qCWarning(lcTableOrders).noquote() << "Table orders follow error:" << errorText(e);
    }
}

}  // namespace

TableOrdersFollow::TableOrdersFollow(SupabaseClient* client, SupabaseRealtimeService* realtime, PowerSyncDb* db,
                                     QString companyId, QString warehouseId)
    : m_client(client), m_db(db), m_warehouseId(std::move(warehouseId)) {
    // The warehouse's sales only; the backend also checks that the session may read each row.
    const TableKey key{companyId, kSales, m_warehouseId, QStringLiteral("warehouse_id")};
    // The change is copied to the heap because it is handled later than the callback that delivers
    // it. The constructor queues no read of its own: the first one comes from the second callback.
    m_channel = realtime->listenToChanges(
        key, [this](const PostgresChange& change) { enqueue(std::make_shared<PostgresChange>(change)); },
        [this] { enqueue(Refresh{}); });
}

// Both callbacks hold a plain pointer to this object, so the channel is closed while the queue and
// the other members still exist.
TableOrdersFollow::~TableOrdersFollow() {
    m_channel.close();
}

void TableOrdersFollow::refresh() {
    // A follow made by the default constructor has a null client and database, which a queued step
    // would go on to use.
    if (m_client) enqueue(Refresh{});
}

// Only waiting refreshes are compared. One already running has left the deque, so a new one is
// queued behind it: the running read may have asked the backend too early to see what prompted the
// new one. Changes are not merged.
void TableOrdersFollow::enqueue(std::variant<Refresh, std::shared_ptr<PostgresChange>> step) {
    // A read of every open order already waiting covers another one.
    if (std::holds_alternative<Refresh>(step))
        for (const auto& waiting : m_steps)
            if (std::holds_alternative<Refresh>(waiting)) return;
    m_steps.push_back(std::move(step));
    next();
}

void TableOrdersFollow::next() {
    // Called after each enqueue and after each finished step; the flag keeps a second step from
    // starting, which preserves the order of arrival.
    if (m_running || m_steps.empty()) return;
    m_running = true;
    // Copied, not referenced, because pop_front destroys the element.
    const auto step = m_steps.front();
    m_steps.pop_front();
    const std::shared_ptr<PostgresChange> change =
        std::holds_alternative<Refresh>(step) ? nullptr : std::get<std::shared_ptr<PostgresChange>>(step);
    m_tasks.run(runStep(m_client, m_db, m_warehouseId, change), [this] {
        // Cleared first: next would otherwise return at once, and a listener woken by setState can
        // already find idle() true when the deque is empty. The count also rises after a step
        // whose error was logged.
        m_running = false;
        setState(state() + 1);
        next();
    });
}

const vx::NotifierProvider<TableOrdersFollow> tableOrdersFollowProvider{
    "tableOrdersFollow",
    [](vx::Ref& ref) -> std::unique_ptr<TableOrdersFollow> {
        const std::optional<QString> warehouseId = ref.watch(selectedWarehouseIdProvider);
        const std::optional<QString> companyId = companyIdOf(ref.watch(currentCompanyProvider));
        // Both ids are needed: the warehouse filters the rows, and the company is part of the
        // channel's key.
        if (!warehouseId || !companyId) return std::make_unique<TableOrdersFollow>();
        SupabaseClient* client = nullptr;
        SupabaseRealtimeService* realtime = nullptr;
        PowerSyncDb* db = nullptr;
        try {
            client = ref.read(supabaseClientProvider);
            realtime = ref.read(realtimeServiceProvider);
            db = ref.read(powerSyncDbProvider);
        } catch (const std::exception&) {
            // A scope without the run's backend (a view under test, a picture): nothing to follow.
            return std::make_unique<TableOrdersFollow>();
        }
        return std::make_unique<TableOrdersFollow>(client, realtime, db, *companyId, *warehouseId);
    },
    true};

}  // namespace velkaro
