/*
 * Runs realtime channels over one WebSocket that speaks the Phoenix channel protocol. A channel's
 * subscribe() sends a join, opening the socket first if needed; onText() then routes incoming
 * frames by topic to the channel's handle(), which drives its state and calls the listeners. Two
 * retry mechanisms work side by side: the client reopens a lost socket while m_wanted is set, and
 * a channel with the automatic policy joins again after a failure. References from nextRef() tie
 * replies to requests and set messages of an earlier join apart.
 */
#include "data/realtime/realtime_client.h"

#include "app/program_module.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcRealtimeSocket, "velkaro.realtime.socket")

namespace velkaro {

namespace {

// A missing answer is noticed at the next tick, so a dead connection can take up to about 50
// seconds, two intervals, to be closed.
constexpr int kHeartbeatMs = 25000;

// The server may send null or leave a field out where the client has an empty string, as with a
// binding without a filter; both count as equal.
bool sameOrBothEmpty(const QJsonValue& a, const QString& b) {
    return (a.isNull() || a.isUndefined() ? QString() : a.toString()) == b;
}

// Flattens the server's answer into one line of values, without their keys. QJsonDocument holds
// only arrays or objects, so a value that isn't a string is wrapped in an array: {"code": 5,
// "reason": "denied"} becomes "[5], denied".
QString joinReason(const QJsonObject& response) {
    QStringList parts;
    for (auto it = response.begin(); it != response.end(); ++it)
        parts << (it->isString()
                      ? it->toString()
                      : QString::fromUtf8(QJsonDocument(QJsonArray{*it}).toJson(QJsonDocument::Compact)));
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// ---- channel ----

RealtimeChannel::RealtimeChannel(RealtimeClient* client, QString topic)
    : QObject(client), m_client(client), m_topic(std::move(topic)) {
    m_joinTimer.setSingleShot(true);
    m_rejoinTimer.setSingleShot(true);
    m_leaveTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        if (m_state != State::Joining) return;
        fail(ChannelStatus::TimedOut, QString());
    });
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] { rejoin(); });
    connect(&m_leaveTimer, &QTimer::timeout, this, [this] { finishLeave(); });
}

// Add bindings before subscribe(). The list goes to the server with the join, and the reply is
// compared with it position by position, so a binding added between the two makes the match fail.
// The -1 means no server id yet, and such a binding gets no events.
RealtimeChannel& RealtimeChannel::onPostgresChanges(PostgresChangeBinding binding,
                                                    std::function<void(const PostgresChange&)> callback) {
    m_bindings.push_back(Binding{std::move(binding), std::move(callback), -1});
    return *this;
}

RealtimeChannel& RealtimeChannel::onSystem(std::function<void(const QJsonObject&)> callback) {
    m_system.push_back(std::move(callback));
    return *this;
}

// A call without a handler keeps the earlier one. While a join is running or done, only the
// handler is replaced.
void RealtimeChannel::subscribe(StatusHandler handler) {
    if (handler) m_statusHandler = std::move(handler);
    if (m_state == State::Joining || m_state == State::Joined) return;
    startJoin();
}

// Unlike subscribe(), this also holds back while the channel is leaving, so a retry can't undo an
// unsubscribe().
void RealtimeChannel::rejoin() {
    if (m_state == State::Joining || m_state == State::Joined || m_state == State::Leaving) return;
    startJoin();
}

void RealtimeChannel::startJoin() {
    if (!m_client) return;
    m_rejoinTimer.stop();
    m_state = State::Joining;
    // A fresh reference for each join; handle() drops messages that carry an older one.
    m_joinRef = m_client->nextRef();
    m_joinSent = false;
    if (m_client->isConnected())
        sendJoin();
    else
        m_client->connectSocket();  // the join goes out once the socket is open
}

// The join reference is also the message reference, which is how handle() recognizes the reply.
// The token is asked for at each join and not kept in the channel.
void RealtimeChannel::sendJoin() {
    QJsonArray changes;
    for (const Binding& b : m_bindings) {
        QJsonObject entry{{"event", b.params.event}, {"schema", b.params.schema}, {"table", b.params.table}};
        if (!b.params.filter.isEmpty()) entry.insert("filter", b.params.filter);
        changes.append(entry);
    }
    QJsonObject payload{{"config", QJsonObject{{"broadcast", QJsonObject{{"ack", false}, {"self", false}}},
                                               {"presence", QJsonObject{{"key", ""}, {"enabled", false}}},
                                               {"postgres_changes", changes},
                                               {"private", false}}}};
    const QString token = m_client->accessToken();
    if (!token.isEmpty()) payload.insert("access_token", token);
    m_joinSent = m_client->push(m_joinRef, m_joinRef, m_topic, QStringLiteral("phx_join"), payload);
    // The timeout runs from the moment the join is sent. A channel still waiting for the socket
    // doesn't time out; socketOpened() sends its join later.
    if (m_joinSent) m_joinTimer.start(m_client->timeoutMs());
}

void RealtimeChannel::report(ChannelStatus status, const QString& error) {
    if (m_statusHandler) {
        auto handler = m_statusHandler;  // the handler may remove this channel
        handler(status, error);
    }
}

// Ends a join or a joined state and, under the automatic policy, plans the next attempt. The
// handler is told last, so if it calls subscribe(), startJoin() stops the timer set here.
void RealtimeChannel::fail(ChannelStatus status, const QString& error) {
    m_joinTimer.stop();
    m_state = State::Errored;
    m_joinSent = false;
    if (m_policy == RejoinPolicy::Automatic && m_client) {
        const QList<int> delays = m_client->rejoinDelaysMs();
        // Each failure in a row takes the next delay, and the last one repeats: with delays of
        // 1000 and 5000 ms, the third failure waits 5000 again. A successful join sets the count
        // back to 0.
        m_rejoinTimer.start(delays.value(m_rejoinTries, delays.last()));
        ++m_rejoinTries;
    }
    report(status, error);
}

void RealtimeChannel::handleJoinReply(const QJsonObject& payload) {
    m_joinTimer.stop();
    const QJsonObject response = payload.value("response").toObject();
    if (payload.value("status").toString() != QLatin1String("ok")) {
        fail(ChannelStatus::ChannelError, joinReason(response));
        return;
    }
    if (response.contains("postgres_changes")) {
        // The server echoes the bindings in order, with the ids its events will carry.
        const QJsonArray server = response.value("postgres_changes").toArray();
        bool match = server.size() == qsizetype(m_bindings.size());
        for (qsizetype i = 0; match && i < server.size(); ++i) {
            const QJsonObject s = server.at(i).toObject();
            const PostgresChangeBinding& c = m_bindings[size_t(i)].params;
            match =
                sameOrBothEmpty(s.value("event"), c.event) && sameOrBothEmpty(s.value("schema"), c.schema) &&
                sameOrBothEmpty(s.value("table"), c.table) && sameOrBothEmpty(s.value("filter"), c.filter);
            // A missing or non-numeric id becomes -1, and the binding then receives nothing.
            if (match) m_bindings[size_t(i)].serverId = qint64(s.value("id").toDouble(-1));
        }
        if (!match) {
            // The server has accepted the join by now, so the channel must leave it. This path
            // doesn't go through fail(), so no rejoin is planned: the same bindings would be sent
            // again.
            unsubscribe();
            report(ChannelStatus::ChannelError,
                   QStringLiteral("mismatch between server and client bindings for postgres changes"));
            return;
        }
    }
    m_state = State::Joined;
    m_rejoinTries = 0;
    report(ChannelStatus::Subscribed);
}

void RealtimeChannel::handle(const QJsonValue& joinRef, const QJsonValue& ref, const QString& event,
                             const QJsonObject& payload) {
    // Messages of an earlier join of this channel are stale.
    if (!joinRef.isNull() && !joinRef.isUndefined() && joinRef.toString() != m_joinRef) return;

    if (event == QLatin1String("phx_reply")) {
        const QString r = ref.toString();
        // A reply counts only in the state that waits for it and with the matching reference; late
        // or unrelated replies are dropped.
        if (m_state == State::Joining && r == m_joinRef)
            handleJoinReply(payload);
        else if (m_state == State::Leaving && r == m_leaveRef)
            finishLeave();
        return;
    }
    if (event == QLatin1String("phx_error")) {
        // An error that arrives while leaving, or after a failure, must not start another rejoin.
        if (m_state != State::Joined && m_state != State::Joining) return;
        const QString reason = payload.value("reason").toString();
        fail(ChannelStatus::ChannelError,
             reason.isEmpty() ? QStringLiteral("channel error") : QStringLiteral("channel error: ") + reason);
        return;
    }
    // A close from the server is final: the timers stop and no rejoin follows, whatever the
    // policy.
    if (event == QLatin1String("phx_close")) {
        if (m_state == State::Closed) return;
        m_joinTimer.stop();
        m_leaveTimer.stop();
        m_rejoinTimer.stop();
        m_state = State::Closed;
        report(ChannelStatus::Closed);
        return;
    }
    if (event == QLatin1String("system")) {
        for (const auto& f : m_system) f(payload);
        return;
    }
    if (event == QLatin1String("postgres_changes")) {
        if (m_state != State::Joined) return;
        const QJsonArray ids = payload.value("ids").toArray();
        const QJsonObject data = payload.value("data").toObject();
        PostgresChange change{data.value("schema").toString(),
                              data.value("table").toString(),
                              data.value("commit_timestamp").toString(),
                              data.value("type").toString(),
                              data.value("record").toObject(),
                              data.value("old_record").toObject(),
                              data.value("columns").toArray()};
        // Copies: a callback may change this channel's bindings or remove it.
        std::vector<std::function<void(const PostgresChange&)>> targets;
        // A binding is called when the server lists its id and its event fits. With ids [7], a "*"
        // binding with id 7 gets an UPDATE, while an "INSERT" binding with the same id is skipped.
        for (const Binding& b : m_bindings) {
            if (b.serverId < 0 || !ids.contains(QJsonValue(double(b.serverId)))) continue;
            if (b.params.event != QLatin1String("*") && b.params.event != change.eventType) continue;
            targets.push_back(b.callback);
        }
        QPointer<RealtimeChannel> self(this);
        for (const auto& f : targets) {
            if (!self) return;
            if (f) f(change);
        }
    }
}

// Sends a join that was waiting for the socket. A failed channel joins at once and doesn't wait
// for its rejoin timer.
void RealtimeChannel::socketOpened() {
    if (m_state == State::Joining && !m_joinSent)
        sendJoin();
    else if (m_state == State::Errored && m_policy == RejoinPolicy::Automatic)
        rejoin();
}

// With the socket gone no leave reply can come, so leaving ends here. A join not yet sent is left
// alone and goes out when the socket opens again.
void RealtimeChannel::socketClosed() {
    if (m_state == State::Leaving) {
        finishLeave();
        return;
    }
    if (m_state == State::Joined || (m_state == State::Joining && m_joinSent))
        fail(ChannelStatus::ChannelError, QStringLiteral("channel error: transport failure"));
}

void RealtimeChannel::unsubscribe() {
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    if (m_state == State::Closed || m_state == State::Leaving) return;
    // The server needs a leave message only if it has seen the join. Otherwise the channel closes
    // right away.
    const bool joinedOnServer = m_state == State::Joined || (m_state == State::Joining && m_joinSent);
    if (joinedOnServer && m_client && m_client->isConnected()) {
        m_state = State::Leaving;
        m_leaveRef = m_client->nextRef();
        m_client->push(m_joinRef, m_leaveRef, m_topic, QStringLiteral("phx_leave"), {});
        m_leaveTimer.start(m_client->timeoutMs());
        return;
    }
    finishLeave();
}

// Reached by the leave reply, the leave timeout, a closed socket or directly from unsubscribe().
// The state check keeps Closed from being reported twice.
void RealtimeChannel::finishLeave() {
    m_leaveTimer.stop();
    if (m_state == State::Closed) return;
    m_state = State::Closed;
    report(ChannelStatus::Closed);
}

// ---- socket ----

RealtimeClient::RealtimeClient(QUrl realtimeUrl, QString apiKey, TokenProvider accessToken, QObject* parent)
    : QObject(parent),
      m_url(std::move(realtimeUrl)),
      m_apiKey(std::move(apiKey)),
      m_accessToken(std::move(accessToken)) {
    m_heartbeat.setInterval(kHeartbeatMs);
    m_reconnect.setSingleShot(true);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&m_reconnect, &QTimer::timeout, this, [this] {
        // Checked again when the timer fires, because a channel's rejoin may have opened the
        // socket meanwhile, or the client may no longer want one.
        if (m_wanted && socketIdle()) connectSocket();
    });
}

RealtimeClient::~RealtimeClient() {
    m_wanted = false;
    m_socket.reset();  // it reports nothing while going
}

// Creates the socket on first use from a separately loaded module. If the entry can't be found it
// returns null and keeps nothing, so a later call tries again.
realtime::WebSocket* RealtimeClient::socket() {
    if (!m_socket) {
        const auto entry = programModuleEntry<realtime::WebSocketEntry>(
            m_webSocketModule.isEmpty() ? programModulePath(QStringLiteral("websocket")) : m_webSocketModule,
            realtime::kWebSocketEntry);
        if (!entry) return nullptr;
        realtime::WebSocketEvents events;
        events.connected = [this] { onConnected(); };
        events.disconnected = [this] { onDisconnected(); };
        events.textReceived = [this](const QString& text) { onText(text); };
        m_socket.reset(entry(&events));
    }
    return m_socket.get();
}

// The client owns the channel until removeChannel(). Each call makes a new one, even for a name
// already in use, and nothing is sent before subscribe().
RealtimeChannel* RealtimeClient::channel(const QString& name) {
    auto* c = new RealtimeChannel(this, QStringLiteral("realtime:") + name);
    m_channels.append(c);
    return c;
}

QList<RealtimeChannel*> RealtimeClient::channels() const {
    return m_channels;
}

// The handler is cleared first, so the caller hears nothing of the closing. deleteLater() lets a
// channel be removed from within its own callback. When the last channel goes, the socket is
// closed too.
void RealtimeClient::removeChannel(RealtimeChannel* channel) {
    if (!m_channels.removeOne(channel)) return;
    channel->m_statusHandler = {};
    channel->unsubscribe();
    channel->deleteLater();
    if (m_channels.isEmpty()) disconnectSocket();
}

void RealtimeClient::connectSocket() {
    m_wanted = true;
    if (!socketIdle()) return;
    m_reconnect.stop();
    QUrl url = m_url;
    url.setPath(url.path() + QStringLiteral("/websocket"));
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, and servers often read
    // that as a space: "a+b" is sent as "a%2Bb".
    query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(QUrl::toPercentEncoding(m_apiKey)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("2.0.0"));
    url.setQuery(query);
    if (realtime::WebSocket* s = socket()) s->open(url);
}

void RealtimeClient::disconnectSocket() {
    // Cleared before the close, since onDisconnected() reads it to decide whether to reconnect.
    m_wanted = false;
    m_reconnect.stop();
    m_heartbeat.stop();
    if (!socketIdle()) m_socket->close(QString());
}

// Nothing is queued: without a connection the frame is dropped and false returned, and sendJoin()
// relies on this to know that its join is still to be sent.
bool RealtimeClient::push(const QJsonValue& joinRef, const QString& ref, const QString& topic,
                          const QString& event, const QJsonObject& payload) {
    if (!isConnected()) return false;
    const QJsonArray frame{joinRef, ref, topic, event, payload};
    m_socket->sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    return true;
}

void RealtimeClient::onConnected() {
    qCDebug(lcRealtimeSocket) << "realtime socket open";
    m_reconnectTries = 0;
    m_pendingHeartbeat.clear();
    m_heartbeat.start();
    emit opened();
    // Status handlers may add or remove channels during the loop, so it walks a copy and skips
    // those no longer in the list. onDisconnected() and onText() do the same.
    const QList<RealtimeChannel*> channels = m_channels;
    for (RealtimeChannel* c : channels)
        if (m_channels.contains(c)) c->socketOpened();
}

void RealtimeClient::onDisconnected() {
    qCDebug(lcRealtimeSocket) << "realtime socket closed";
    m_heartbeat.stop();
    m_pendingHeartbeat.clear();
    emit closed();
    const QList<RealtimeChannel*> channels = m_channels;
    for (RealtimeChannel* c : channels)
        if (m_channels.contains(c)) c->socketClosed();
    // Decided after the channels were told, as a handler may have removed the last one and so
    // cleared m_wanted.
    if (m_wanted) scheduleReconnect();
}

void RealtimeClient::scheduleReconnect() {
    // Delays follow the list and then repeat its last entry; an empty list gives 10 seconds.
    // onConnected() sets the count back to 0.
    const int delay = m_reconnectDelays.value(m_reconnectTries,
                                              m_reconnectDelays.isEmpty() ? 10000 : m_reconnectDelays.last());
    ++m_reconnectTries;
    m_reconnect.start(delay);
}

void RealtimeClient::sendHeartbeat() {
    if (!isConnected()) return;
    if (!m_pendingHeartbeat.isEmpty()) {
        // The previous heartbeat was never answered: the connection is dead; start over.
        qCDebug(lcRealtimeSocket) << "heartbeat timeout";
        m_pendingHeartbeat.clear();
        // m_wanted stays set, so the reported disconnect leads to a reconnect.
        m_socket->close(QStringLiteral("heartbeat timeout"));
        return;
    }
    m_pendingHeartbeat = nextRef();
    push(QJsonValue::Null, m_pendingHeartbeat, QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
}

// A frame is an array of five: join reference, reference, topic, event, payload. The "phoenix"
// topic belongs to the connection itself, so its heartbeat replies are handled here and don't
// reach a channel.
void RealtimeClient::onText(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray() || doc.array().size() != 5) {
        qCDebug(lcRealtimeSocket) << "ignoring a frame that is not a Phoenix message";
        return;
    }
    const QJsonArray a = doc.array();
    const QString topic = a.at(2).toString();
    const QString event = a.at(3).toString();
    const QJsonObject payload = a.at(4).toObject();
    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("phx_reply") && a.at(1).toString() == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    const QList<RealtimeChannel*> channels = m_channels;
    for (RealtimeChannel* c : channels)
        if (m_channels.contains(c) && c->topic() == topic) c->handle(a.at(0), a.at(1), event, payload);
}

}  // namespace velkaro
