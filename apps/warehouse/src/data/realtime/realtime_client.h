#pragma once

#include "data/realtime/websocket_module.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <functional>
#include <vector>

namespace velkaro {

class RealtimeClient;

// One `postgres_changes` subscription of a channel. `filter` is `column=op.value` or empty.
struct PostgresChangeBinding {
    QString event = QStringLiteral("*");  // *, INSERT, UPDATE, DELETE
    QString schema = QStringLiteral("public");
    QString table;
    QString filter;
};

// A row change as the backend reports it. Values stay as the backend typed them in JSON (numbers are
// not converted further).
struct PostgresChange {
    QString schema;
    QString table;
    QString commitTimestamp;
    QString eventType;      // INSERT, UPDATE, DELETE
    QJsonObject record;     // empty for DELETE
    QJsonObject oldRecord;  // the key columns for UPDATE and DELETE; empty for INSERT
    QJsonArray columns;
};

enum class ChannelStatus { Subscribed, TimedOut, Closed, ChannelError };

// A Phoenix channel on the realtime socket: topic "realtime:<name>". Join it with subscribe(); the
// status handler hears Subscribed after a successful join, ChannelError (with a reason) when the join
// is refused or the channel fails, TimedOut when no join reply comes, Closed after leaving or when the
// server closes it.
class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Joining, Joined, Errored, Leaving };
    // Automatic: after an error the channel joins again by itself (1, 2, 5, then every 10 s).
    // Manual: its owner calls rejoin().
    enum class RejoinPolicy { Automatic, Manual };
    using StatusHandler = std::function<void(ChannelStatus, const QString& error)>;

    const QString& topic() const { return m_topic; }
    QString name() const { return m_topic.mid(9); }
    State state() const { return m_state; }
    void setRejoinPolicy(RejoinPolicy policy) { m_policy = policy; }

    // Bindings are sent with the join; add them before subscribe().
    RealtimeChannel& onPostgresChanges(PostgresChangeBinding binding,
                                       std::function<void(const PostgresChange&)> callback);
    RealtimeChannel& onSystem(std::function<void(const QJsonObject&)> callback);

    void subscribe(StatusHandler handler = {});
    // Joins again after an error or a time-out, keeping handlers; nothing while joined or joining.
    void rejoin();
    // Leaves the channel (phx_leave); the status handler hears Closed.
    void unsubscribe();

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient* client, QString topic);

    struct Binding {
        PostgresChangeBinding params;
        std::function<void(const PostgresChange&)> callback;
        qint64 serverId = -1;
    };

    void startJoin();
    void sendJoin();
    void handle(const QJsonValue& joinRef, const QJsonValue& ref, const QString& event,
                const QJsonObject& payload);
    void handleJoinReply(const QJsonObject& payload);
    void fail(ChannelStatus status, const QString& error);
    void socketOpened();
    void socketClosed();
    void finishLeave();
    void report(ChannelStatus status, const QString& error = {});

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    State m_state = State::Closed;
    RejoinPolicy m_policy = RejoinPolicy::Automatic;
    QString m_joinRef;
    QString m_leaveRef;
    bool m_joinSent = false;
    int m_rejoinTries = 0;
    std::vector<Binding> m_bindings;
    std::vector<std::function<void(const QJsonObject&)>> m_system;
    StatusHandler m_statusHandler;
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
    QTimer m_leaveTimer;
};

// The realtime socket (Phoenix protocol, frames of vsn 2.0.0) at <base>/realtime/v1/websocket.
// It connects when a channel joins, sends a heartbeat every 25 s, reconnects with back-off (1, 2, 5,
// then every 10 s) when the connection drops or a heartbeat goes unanswered, joins its channels again
// once connected, and closes when its last channel is removed. The public key travels in the address;
// each join carries the access token from the provider (the session token once signed in). Neither is
// logged.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    using TokenProvider = std::function<QString()>;

    // realtimeUrl: ws(s)://host/realtime/v1
    RealtimeClient(QUrl realtimeUrl, QString apiKey, TokenProvider accessToken, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // A new channel named `name` (topic realtime:<name>), owned by this client.
    RealtimeChannel* channel(const QString& name);
    // Leaves the channel and forgets it; the socket closes once no channel is left.
    void removeChannel(RealtimeChannel* channel);
    QList<RealtimeChannel*> channels() const;

    bool isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    // The websocket module's file; empty, data/websocket beside the program.
    void setWebSocketModule(QString path) { m_webSocketModule = std::move(path); }
    void connectSocket();
    void disconnectSocket();

    // Timings; the defaults are the hosted service's.
    void setHeartbeatIntervalMs(int ms) { m_heartbeat.setInterval(ms); }
    void setReconnectDelaysMs(QList<int> delays) { m_reconnectDelays = std::move(delays); }
    const QList<int>& reconnectDelaysMs() const { return m_reconnectDelays; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    QList<int> rejoinDelaysMs() const { return {1000, 2000, 5000, 10000}; }

signals:
    void opened();
    void closed();

private:
    friend class RealtimeChannel;
    QString nextRef() { return QString::number(++m_ref); }
    bool push(const QJsonValue& joinRef, const QString& ref, const QString& topic, const QString& event,
              const QJsonObject& payload);
    QString accessToken() const { return m_accessToken ? m_accessToken() : QString(); }
    void onConnected();
    void onDisconnected();
    void onText(const QString& text);
    void sendHeartbeat();
    void scheduleReconnect();

    QUrl m_url;
    QString m_apiKey;
    TokenProvider m_accessToken;
    // Made at the first connection, from the websocket module: start-up loads neither it nor TLS.
    std::unique_ptr<realtime::WebSocket> m_socket;
    QString m_webSocketModule;
    realtime::WebSocket* socket();
    bool socketIdle() const { return !m_socket || m_socket->state() == QAbstractSocket::UnconnectedState; }
    QTimer m_heartbeat;
    QTimer m_reconnect;
    QList<int> m_reconnectDelays{1000, 2000, 5000, 10000};
    int m_reconnectTries = 0;
    int m_timeoutMs = 10000;
    bool m_wanted = false;  // connect, and stay connected
    QString m_pendingHeartbeat;
    quint64 m_ref = 0;
    QList<RealtimeChannel*> m_channels;
};

}  // namespace velkaro
