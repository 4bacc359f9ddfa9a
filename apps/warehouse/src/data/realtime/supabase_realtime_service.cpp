/*
 * Shares one live stream per table slice among its listeners and re-reads the whole slice whenever
 * the backend signals a change. subscribeToTable finds or makes the controller for a key, but the
 * channel and the first read start only when someone listens. Change events and successful joins
 * lead to a numbered fetch, whose rows or error the controller passes to its listeners. When the
 * last listener leaves, cleanup drops the key's controller, channel, timer and retry count
 * together. listenToChanges is a separate path that hands on single row changes without reading
 * the table.
 */
#include "data/realtime/supabase_realtime_service.h"

#include "common/detached_task.h"
#include "common/error_text.h"
#include "data/backend/supabase.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <map>

Q_LOGGING_CATEGORY(lcRealtime, "velkaro.realtime")

namespace velkaro {

// For table "clients" and company "c1" this gives "clients_c1"; with warehouse "w2" it gives
// "clients_c1_w2".
QString TableKey::key() const {
    QString k = table + QLatin1Char('_') + companyId;
    if (!warehouseId.isEmpty()) k += QLatin1Char('_') + warehouseId;
    return k;
}

QString TableKey::rowFilter() const {
    if (filterColumn == QLatin1String("warehouse_id"))
        return QStringLiteral("warehouse_id=eq.") + warehouseId;
    // A warehouse slice without that filterColumn still listens company-wide, so a change in
    // another warehouse also causes a read; fetchTable then narrows the rows to the warehouse.
    return QStringLiteral("company_id=eq.") + companyId;
}

namespace detail {

// The broadcast controller of one key.
class TableController {
public:
    struct Listener {
        TableStream::OnData onData;
        TableStream::OnError onError;
        TableStream::OnDone onDone;
    };

    TableController(TableKey k, SupabaseRealtimeService* s, std::shared_ptr<bool> alive)
        : key(std::move(k)), service(s), serviceAlive(std::move(alive)) {}

    // Callbacks may close subscriptions, their own included, while the rows go round. The loop
    // therefore walks a copy and checks before each call that the stream is open and the listener
    // still registered.
    void add(const QJsonArray& rows) {
        const auto copy = listeners;
        for (const auto& [id, l] : copy)
            if (!closed && listeners.count(id) && l.onData) l.onData(rows);
    }
    void addError(const QString& error) {
        const auto copy = listeners;
        for (const auto& [id, l] : copy)
            if (!closed && listeners.count(id) && l.onError) l.onError(error);
    }
    void close() {
        if (closed) return;
        // Set before the callbacks run, so a listener that closes its subscription or calls
        // close() again from onDone finds the stream already ended and does nothing.
        closed = true;
        const auto copy = std::exchange(listeners, {});
        for (const auto& [id, l] : copy)
            if (l.onDone) l.onDone();
    }

    TableKey key;
    SupabaseRealtimeService* service;
    // Shared with the service, which sets it to false on destruction. Streams and subscriptions
    // can outlive the service, so check this flag before using the raw service pointer.
    std::shared_ptr<bool> serviceAlive;
    bool closed = false;
    quint64 nextListener = 0;
    quint64 fetchesStarted = 0;
    quint64 delivered = 0;  // number of the newest read whose answer was delivered
    std::map<quint64, Listener> listeners;
};

}  // namespace detail

vx::Subscription TableStream::listen(OnData onData, OnError onError, OnDone onDone) const {
    auto c = m_controller;
    // A closed controller is not opened again: a late listener hears onDone at once and gets an
    // empty subscription. A new subscribeToTable call is needed for a fresh stream.
    if (c->closed) {
        if (onDone) onDone();
        return {};
    }
    const quint64 id = ++c->nextListener;
    const bool first = c->listeners.empty();
    // The listener must be registered before open(), because a fetcher that finishes without
    // suspending delivers its rows inside that call.
    c->listeners.emplace(
        id, detail::TableController::Listener{std::move(onData), std::move(onError), std::move(onDone)});
    if (first && *c->serviceAlive) c->service->open(c);
    std::weak_ptr<detail::TableController> weak = c;
    // The subscription holds the controller weakly, so keeping one does not prolong the stream.
    // The lock inside keeps the controller alive while cleanup drops the service's reference.
    // Closing twice is harmless because the second erase finds nothing.
    return vx::Subscription([weak, id] {
        auto c = weak.lock();
        if (!c || c->closed || !c->listeners.erase(id)) return;
        if (c->listeners.empty() && *c->serviceAlive) c->service->cleanup(c->key.key());
    });
}

bool TableStream::isClosed() const {
    return m_controller->closed;
}

QString TableStream::key() const {
    return m_controller->key.key();
}

SupabaseRealtimeService::SupabaseRealtimeService(SupabaseClient* client, QObject* parent)
    : SupabaseRealtimeService(client,
                              new RealtimeClient(client->realtimeUrl(), client->publicKey(),
                                                 [client] { return client->accessToken(); }),
                              parent) {}

SupabaseRealtimeService::SupabaseRealtimeService(SupabaseClient* client, RealtimeClient* realtime,
                                                 QObject* parent)
    : QObject(parent), m_client(client), m_realtime(realtime) {
    // A client passed in without a parent becomes owned by this service; one that already has a
    // parent stays with it.
    if (!m_realtime->parent()) m_realtime->setParent(this);
    m_fetcher = [client](const TableKey& key) { return fetchTable(client, key); };
}

// The flag drops first, so subscriptions closed from an onDone callback, or after destruction, do
// not call back into the service. The loop uses a copy of the table because those callbacks are
// outside code.
SupabaseRealtimeService::~SupabaseRealtimeService() {
    *m_alive = false;
    const auto controllers = m_controllers;
    for (const auto& c : controllers) c->close();
}

TableStream SupabaseRealtimeService::subscribeToTable(const QString& companyId, const QString& table,
                                                      const QString& warehouseId) {
    const TableKey key{companyId, table, warehouseId};
    const QString k = key.key();
    if (auto existing = m_controllers.value(k)) {
        // Snapshots are not stored, so a newcomer to an open stream needs a new read to see
        // current rows. Its answer goes to the listeners already there as well.
        fetch(existing);
        return TableStream(existing);
    }
    auto controller = std::make_shared<detail::TableController>(key, this, m_alive);
    m_controllers.insert(k, controller);
    return TableStream(controller);
}

// The key is taken by value because the coroutine outlives the call that started it and must keep
// its own copy across suspensions.
QCoro::Task<QJsonArray> SupabaseRealtimeService::fetchTable(SupabaseClient* client, TableKey key) {
    PostgrestQuery query = client->from(key.table).select();
    query.eq(QStringLiteral("company_id"), key.companyId);
    if (!key.warehouseId.isEmpty()) {
        if (key.table == QLatin1String("transfers")) {
            // A transfer belongs to a warehouse as its source or as its destination.
            query.orWhere({{QStringLiteral("from_warehouse_id"), QStringLiteral("eq"), key.warehouseId},
                           {QStringLiteral("to_warehouse_id"), QStringLiteral("eq"), key.warehouseId}});
        } else {
            query.eq(QStringLiteral("warehouse_id"), key.warehouseId);
        }
    }
    // Page by key: rows changed while the pages come neither repeat nor go missing.
    KeyPager pages(query);
    // Pages are gathered into one array before returning, so listeners get complete snapshots; an
    // exception on a later page discards the earlier ones.
    QJsonArray all;
    while (std::optional<QJsonArray> page = co_await pages.next())
        for (const QJsonValue& row : *page) all.append(row);
    co_return all;
}

namespace {

// Fetcher and controller are held by value, which keeps both alive until the read ends. Exceptions
// become error text here, since nobody awaits this task.
QCoro::Task<> runFetch(SupabaseRealtimeService::Fetcher fetcher, std::shared_ptr<detail::TableController> c,
                       quint64 number) {
    const DetachedTask running;
    QJsonArray rows;
    QString error;
    try {
        rows = co_await fetcher(c->key);
    } catch (const std::exception& e) {
        error = errorText(e);
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (!error.isEmpty())
        qCWarning(lcRealtime).noquote() << "❌ Error fetching initial data for" << c->key.table + ':' << error;
    // The last listener may have left while the read was waiting.
    if (c->closed) co_return;
    // If reads 3 and 4 overlap and 4 answers first, delivered is 4 and the late answer 3 is
    // dropped, so old rows cannot replace newer ones. When 3 answers first, both are delivered. A
    // failed read counts as an answer too.
    if (number < c->delivered) {
        qCDebug(lcRealtime).noquote() << "dropping an older read of" << c->key.table;
        co_return;
    }
    c->delivered = number;
    if (error.isEmpty())
        c->add(rows);
    else
        c->addError(error);
}

}  // namespace

void SupabaseRealtimeService::fetch(const std::shared_ptr<detail::TableController>& controller) {
    if (controller->closed) return;
    // Runs on its own: it holds its table's controller and catches every error.
    QCoro::Task<> running = runFetch(m_fetcher, controller, ++controller->fetchesStarted);
    (void)running;
}

void SupabaseRealtimeService::open(const std::shared_ptr<detail::TableController>& controller) {
    const TableKey key = controller->key;
    const QString k = key.key();
    // This first read does not wait for the channel, so rows can appear even while the socket is
    // still connecting.
    fetch(controller);

    RealtimeChannel* channel = m_realtime->channel(k);
    channel->setRejoinPolicy(RealtimeChannel::RejoinPolicy::Manual);  // this service rejoins, per channel
    m_channels.insert(k, channel);
    // The channel's handlers hold the controller weakly: they must not keep a stream alive, and an
    // event that arrives after it is gone causes no read.
    std::weak_ptr<detail::TableController> weak = controller;
    // Only this company's (or warehouse's) rows: other companies' changes never reach the channel.
    channel->onPostgresChanges(PostgresChangeBinding{QStringLiteral("*"), QStringLiteral("public"), key.table,
                                                     key.rowFilter()},
                               [this, weak](const PostgresChange&) {
                                   if (auto c = weak.lock()) fetch(c);
                               });
    channel->subscribe([this, weak, k, table = key.table](ChannelStatus status, const QString& error) {
        switch (status) {
            case ChannelStatus::Subscribed:
                qCInfo(lcRealtime).noquote() << "✅ Realtime connected to" << table;
                m_rejoinTries.remove(k);
                // Changes made before the join, or while the channel was down, were not reported,
                // so each successful join reads the table again.
                if (auto c = weak.lock()) fetch(c);
                break;
            case ChannelStatus::Closed:
                qCInfo(lcRealtime).noquote() << "⚠️ Realtime disconnected from" << table;
                break;
            case ChannelStatus::ChannelError:
            case ChannelStatus::TimedOut:
                // An empty error means a time-out or a refusal without a reason, which takes the
                // growing back-off. A failure with a reason takes the fixed delay below.
                if (error.isEmpty()) {
                    // Left alone, the channel would stay dead and the list stop following other tills.
                    qCWarning(lcRealtime).noquote()
                        << "❌ Realtime error on" << table + ':'
                        << (status == ChannelStatus::TimedOut ? "the join timed out"
                                                              : "the join was refused");
                    scheduleReconnect(k, nextRejoinDelayMs(k));
                    break;
                }
                qCWarning(lcRealtime).noquote() << "❌ Realtime error on" << table + ':' << error;
                scheduleReconnect(k, m_reconnectDelayMs);
                break;
        }
    });
}

vx::Subscription SupabaseRealtimeService::listenToChanges(const TableKey& key,
                                                          std::function<void(const PostgresChange&)> onChange,
                                                          std::function<void()> onJoined) {
    // The running number gives each call its own channel, so two listeners on one key do not share
    // a topic. Key "clients_c1" in the first call becomes "changes_clients_c1_1".
    const QString name = QStringLiteral("changes_%1_%2").arg(key.key()).arg(++m_nextChangeChannel);
    RealtimeChannel* channel = m_realtime->channel(name);
    channel->setRejoinPolicy(RealtimeChannel::RejoinPolicy::Automatic);
    channel->onPostgresChanges(PostgresChangeBinding{QStringLiteral("*"), QStringLiteral("public"), key.table,
                                                     key.rowFilter()},
                               std::move(onChange));
    channel->subscribe([onJoined = std::move(onJoined), table = key.table](ChannelStatus status,
                                                                            const QString& error) {
        switch (status) {
            case ChannelStatus::Subscribed:
                qCInfo(lcRealtime).noquote() << "✅ Realtime connected to" << table;
                if (onJoined) onJoined();
                break;
            case ChannelStatus::Closed:
                qCInfo(lcRealtime).noquote() << "⚠️ Realtime disconnected from" << table;
                break;
            case ChannelStatus::ChannelError:
            case ChannelStatus::TimedOut:
                qCWarning(lcRealtime).noquote() << "❌ Realtime error on" << table + ':' << error;
                break;
        }
    });
    // The client or the channel may be destroyed before the subscription is closed; the guarded
    // pointers turn closing into a no-op then.
    QPointer<RealtimeClient> client(m_realtime);
    QPointer<RealtimeChannel> joined(channel);
    return vx::Subscription([client, joined] {
        if (client && joined) client->removeChannel(joined);
    });
}

// Returns the delay for this failure and counts it. With the default delays, tries 0 gives 1000 ms
// and tries 3 gives 10000; tries 4 is past the end and falls back to the last entry. The count
// starts over after a successful join or cleanup.
int SupabaseRealtimeService::nextRejoinDelayMs(const QString& key) {
    const QList<int>& delays = m_realtime->reconnectDelaysMs();
    const int tries = m_rejoinTries.value(key);
    m_rejoinTries.insert(key, tries + 1);
    // The empty check must come first, because last() is evaluated on each call and is not allowed
    // on an empty list.
    return delays.isEmpty() ? m_reconnectDelayMs : delays.value(tries, delays.last());
}

void SupabaseRealtimeService::scheduleReconnect(const QString& key, int delayMs) {
    QTimer* timer = m_reconnectTimers.value(key);
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, key] {
            // The channel is looked up when the timer fires, not captured, so a channel removed in
            // the meantime is not touched.
            if (RealtimeChannel* channel = m_channels.value(key)) channel->rejoin();
        });
        m_reconnectTimers.insert(key, timer);
    }
    // Starting a running timer restarts it, so several failures in a row lead to one rejoin, after
    // the latest delay.
    timer->start(delayMs);
}

// Each entry leaves its map before it is closed or removed, so code called along the way no longer
// finds the key. Keys without a channel or timer are fine: the lookups return null and are
// skipped.
void SupabaseRealtimeService::cleanup(const QString& key) {
    if (auto controller = m_controllers.take(key)) controller->close();
    if (RealtimeChannel* channel = m_channels.take(key)) m_realtime->removeChannel(channel);
    if (QTimer* timer = m_reconnectTimers.take(key)) timer->deleteLater();
    m_rejoinTries.remove(key);
}

}  // namespace velkaro
