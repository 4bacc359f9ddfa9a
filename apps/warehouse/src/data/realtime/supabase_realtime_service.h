#pragma once

#include "data/realtime/realtime_client.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace velkaro {

class SupabaseClient;
class SupabaseRealtimeService;

// Which slice of which table a stream follows.
struct TableKey {
    QString companyId;
    QString table;
    QString warehouseId;  // empty: the whole company
    // The column the channel's row filter names: empty for company_id (= companyId); "warehouse_id"
    // (= warehouseId) for a table that carries no company, such as the marketplace's orders.
    QString filterColumn = {};

    // table_company[_warehouse]; it names the stream and the backend channel.
    QString key() const;
    // The channel's row filter, `column=eq.value`.
    QString rowFilter() const;
    // Qt 6.4's QString has no three-way comparison, so the family's ordering is spelled out.
    friend bool operator==(const TableKey& a, const TableKey& b) {
        return std::tie(a.companyId, a.table, a.warehouseId, a.filterColumn) ==
               std::tie(b.companyId, b.table, b.warehouseId, b.filterColumn);
    }
    friend bool operator<(const TableKey& a, const TableKey& b) {
        return std::tie(a.companyId, a.table, a.warehouseId, a.filterColumn) <
               std::tie(b.companyId, b.table, b.warehouseId, b.filterColumn);
    }
};

namespace detail {
class TableController;
}

// A view of the shared stream of one key. Every listener sees every later snapshot (whole-table rows,
// as the backend's table read returns them) and read failures as errors; the stream ends when its key
// is cleaned up, which happens when the last listener leaves. Copies are views of the same stream.
class TableStream {
public:
    using OnData = std::function<void(const QJsonArray& rows)>;
    using OnError = std::function<void(const QString& error)>;
    using OnDone = std::function<void()>;

    // The first listener opens the backend channel; closing the last subscription cleans the key up.
    vx::Subscription listen(OnData onData, OnError onError = {}, OnDone onDone = {}) const;
    bool isClosed() const;
    QString key() const;

private:
    friend class SupabaseRealtimeService;
    explicit TableStream(std::shared_ptr<detail::TableController> c) : m_controller(std::move(c)) {}
    std::shared_ptr<detail::TableController> m_controller;
};

// Follows tables of the backend: subscribeToTable gives a stream that delivers the table's current
// rows at once and the complete rows again after every change of that table in the backend (each
// change causes a fresh read; nothing is applied incrementally).
//
// Per key there is one backend channel "realtime:<key>" carrying a row filter on the company, so
// changes of other companies never reach it; the backend also checks that the session may read the
// changed row. A channel that fails is joined again 5 s later, each channel on its own timer; one whose
// join times out or is refused without a reason is joined again with the socket's reconnect back-off
// (1, 2, 5, then every 10 s). Reads of one key may overlap; an answer older than one already delivered
// is dropped.
//
// Screens take the rows through realtimeTableProvider (below), which subscribes while watched.
class SupabaseRealtimeService : public QObject {
    Q_OBJECT
public:
    // Reads one table slice; replaced in tests.
    using Fetcher = std::function<QCoro::Task<QJsonArray>(const TableKey&)>;

    explicit SupabaseRealtimeService(SupabaseClient* client, QObject* parent = nullptr);
    SupabaseRealtimeService(SupabaseClient* client, RealtimeClient* realtime, QObject* parent = nullptr);
    ~SupabaseRealtimeService() override;

    TableStream subscribeToTable(const QString& companyId, const QString& table,
                                 const QString& warehouseId = {});

    // The row changes of one table of the company, as the backend reports them, with no read of
    // the table: for lists that re-read only what changed. onJoined hears every (re)join, after which
    // changes may have been missed. The channel rejoins by itself after an error; closing the
    // subscription leaves it.
    vx::Subscription listenToChanges(const TableKey& key, std::function<void(const PostgresChange&)> onChange,
                                     std::function<void()> onJoined = {});

    RealtimeClient& realtime() { return *m_realtime; }
    void setReconnectDelayMs(int ms) { m_reconnectDelayMs = ms; }
    void setFetcher(Fetcher fetcher) { m_fetcher = std::move(fetcher); }
    // The default read: all columns of the slice, every page.
    static QCoro::Task<QJsonArray> fetchTable(SupabaseClient* client, TableKey key);

    bool hasChannel(const QString& key) const { return m_channels.contains(key); }
    bool hasStream(const QString& key) const { return m_controllers.contains(key); }

private:
    friend class detail::TableController;
    friend class TableStream;
    void open(const std::shared_ptr<detail::TableController>& controller);
    void cleanup(const QString& key);
    void fetch(const std::shared_ptr<detail::TableController>& controller);
    void scheduleReconnect(const QString& key, int delayMs);
    int nextRejoinDelayMs(const QString& key);

    SupabaseClient* m_client;
    RealtimeClient* m_realtime;
    Fetcher m_fetcher;
    int m_reconnectDelayMs = 5000;
    QHash<QString, std::shared_ptr<detail::TableController>> m_controllers;
    QHash<QString, RealtimeChannel*> m_channels;
    QHash<QString, QTimer*> m_reconnectTimers;
    QHash<QString, int> m_rejoinTries;  // joins in a row that timed out or were refused without a reason
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_nextChangeChannel = 0;
};

// The run's realtime service; the composition root makes it over the run's backend client.
inline const vx::Provider<SupabaseRealtimeService*> realtimeServiceProvider{
    "realtimeService", [](vx::Ref&) -> SupabaseRealtimeService* {
        throw std::logic_error("the realtime service is made at start-up and given to the root scope");
    }};

// The live rows of one table slice, for list notifiers and screens:
//
//   auto sub = container.listen(realtimeTableProvider({companyId, "clients", {}}),
//                               [](const vx::AsyncValue<QJsonArray>& rows) { ... });
//
// While anything watches or listens, the provider holds one listener on the table's shared stream;
// once nothing does, it is disposed and the listener leaves (the last one closes the channel).
// Snapshots arrive as data, read failures as errors that keep the previous rows.
inline const vx::Family<vx::StreamProvider<QJsonArray>, TableKey> realtimeTableProvider{
    "realtimeTable",
    [](vx::Ref& ref, const TableKey& key, vx::StreamSink<QJsonArray> sink) {
        SupabaseRealtimeService* service = ref.watch(realtimeServiceProvider);
        const TableStream stream = service->subscribeToTable(key.companyId, key.table, key.warehouseId);
        auto subscription = std::make_shared<vx::Subscription>(
            stream.listen([sink](const QJsonArray& rows) { sink.add(rows); },
                          [sink](const QString& error) { sink.addError(error); }));
        ref.onDispose([subscription] { subscription->close(); });
    },
    true};

}  // namespace velkaro
