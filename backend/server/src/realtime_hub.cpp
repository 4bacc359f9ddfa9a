/*
 * Serves realtime subscriptions over WebSockets with Phoenix messages and passes row changes on to
 * the channels that may see them. accept() authenticates a socket and wires it to onMessage(),
 * which routes joins, leaves and token updates; join() stores a channel with its identity and
 * subscriptions in the connection. handleChange() walks these, turns each match into a role,
 * claims and an SQL condition, and has the database test the row against them in one query.
 * m_connections holds raw pointers to the live connections, which drop() removes and frees.
 */
#include "realtime_hub.h"

#include "jwt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcRealtime, "velkaro.backend.realtime")

namespace velkaro::backend {

namespace {

constexpr int kIdleTimeoutMs = 60000;  // a socket without any frame for this long is closed

// A stable integer id for a subscription, as the client matches events by it.
qint64 subscriptionId(const QJsonObject& params) {
    const QByteArray h = QCryptographicHash::hash(QJsonDocument(params).toJson(QJsonDocument::Compact),
                                                  QCryptographicHash::Sha1);
    // The first four hash bytes are read big-endian and cut to 27 bits, so ids run from 0 to
    // 134217727; bytes ff 00 00 01 give 0x7000001. The quint8 casts prevent sign extension where
    // char is signed.
    return qint64(((quint32(quint8(h[0])) << 24) | (quint32(quint8(h[1])) << 16) |
                   (quint32(quint8(h[2])) << 8) | quint32(quint8(h[3]))) &
                  0x7ffffff);
}

QJsonObject systemMessage(const QString& extension, const QString& status, const QString& message,
                          const QString& channel) {
    return {{"extension", extension}, {"status", status}, {"message", message}, {"channel", channel}};
}

QJsonObject okReply(const QJsonObject& response = {}) {
    return {{"status", "ok"}, {"response", response}};
}

QJsonObject errorReply(const QString& reason) {
    return {{"status", "error"}, {"response", QJsonObject{{"reason", reason}}}};
}

// Only the primary key of the old row goes out, as the hosted service sends with the default
// replica identity.
QJsonObject keyOnly(const QJsonObject& row, const QJsonArray& primaryKey) {
    if (primaryKey.isEmpty()) return row;
    QJsonObject key;
    for (const QJsonValue& col : primaryKey) key.insert(col.toString(), row.value(col.toString()));
    return key;
}

}  // namespace

RealtimeHub::RealtimeHub(PgConnection& db, SchemaStore& schema, const ServerConfig& config, QObject* parent)
    : QObject(parent), m_db(db), m_schema(schema), m_config(config) {}

// The signal handlers capture the raw connection pointer, so they are cut off before it is
// deleted; a late disconnected signal would otherwise run drop() on it.
RealtimeHub::~RealtimeHub() {
    for (Connection* c : std::as_const(m_connections)) {
        c->socket->disconnect(this);
        c->socket->deleteLater();
        delete c;
    }
}

// Takes ownership of the socket, which becomes a child of the hub. A refused socket gets no
// Connection, so it is closed and deleted here and not through drop().
void RealtimeHub::accept(std::unique_ptr<QWebSocket> owned) {
    QWebSocket* socket = owned.release();
    socket->setParent(this);
    // A frame announcing more is refused from its header, before its payload is read.
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    const QUrl url = socket->requestUrl();
    if (url.path() != QLatin1String("/realtime/v1/websocket")) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no Route matched"));
        socket->deleteLater();
        return;
    }
    const QUrlQuery query(url);
    const QByteArray apikey = query.queryItemValue("apikey", QUrl::FullyDecoded).toUtf8();
    auto auth = authenticate({}, apikey, m_config, QDateTime::currentSecsSinceEpoch());
    if (auto* e = std::get_if<ApiError>(&auth)) {
        // The hosted gateway refuses before the upgrade; here the socket closes at once with its reason.
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, e->message);
        socket->deleteLater();
        return;
    }

    auto* c = new Connection;
    c->socket = socket;
    c->v2 = query.queryItemValue("vsn") != QLatin1String("1.0.0");
    c->keyAuth = std::get<AuthContext>(auth);
    // The timer is a child of the socket and goes with it. Text messages restart it, heartbeats
    // included, and closing the socket leads to drop() through the disconnected signal.
    c->idle = new QTimer(socket);
    c->idle->setSingleShot(true);
    c->idle->setInterval(kIdleTimeoutMs);
    connect(c->idle, &QTimer::timeout, socket, [socket] { socket->close(); });
    c->idle->start();
    m_connections.append(c);
    connect(socket, &QWebSocket::textMessageReceived, this, [this, c](const QString& text) {
        c->idle->start();
        onMessage(c, text);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, c] { drop(c); });
}

// removeOne() fails on a second call, so the connection is freed once. The socket goes through
// deleteLater() because this runs inside its own signal.
void RealtimeHub::drop(Connection* c) {
    if (!m_connections.removeOne(c)) return;
    c->socket->deleteLater();
    delete c;
}

// The array format carries the join reference; the object format leaves it out, so joinRef has no
// effect for a 1.0.0 client.
void RealtimeHub::send(Connection* c, const QJsonValue& joinRef, const QJsonValue& ref, const QString& topic,
                       const QString& event, const QJsonObject& payload) {
    QByteArray text;
    if (c->v2) {
        text = QJsonDocument(QJsonArray{joinRef, ref, topic, event, payload}).toJson(QJsonDocument::Compact);
    } else {
        text =
            QJsonDocument(QJsonObject{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}})
                .toJson(QJsonDocument::Compact);
    }
    c->socket->sendTextMessage(QString::fromUtf8(text));
}

// Unpacks either wire format into the same five values, whatever version the socket asked for,
// then routes by topic and event. Fields of the wrong JSON type become empty strings or objects.
void RealtimeHub::onMessage(Connection* c, const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    QJsonValue joinRef, ref;
    QString topic, event;
    QJsonObject payload;
    if (doc.isArray() && doc.array().size() == 5) {
        const QJsonArray a = doc.array();
        joinRef = a.at(0);
        ref = a.at(1);
        topic = a.at(2).toString();
        event = a.at(3).toString();
        payload = a.at(4).toObject();
    } else if (doc.isObject()) {
        const QJsonObject o = doc.object();
        joinRef = o.value("join_ref");
        ref = o.value("ref");
        topic = o.value("topic").toString();
        event = o.value("event").toString();
        payload = o.value("payload").toObject();
    } else {
        qCDebug(lcRealtime) << "dropping a frame that is not a Phoenix message";
        return;
    }

    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("heartbeat"))
            send(c, QJsonValue::Null, ref, topic, "phx_reply", okReply());
        return;
    }
    if (event == QLatin1String("phx_join")) {
        if (!topic.startsWith(QLatin1String("realtime:"))) {
            send(c, joinRef, ref, topic, "phx_reply", errorReply("unmatched topic"));
            return;
        }
        join(c, joinRef, ref, topic, payload);
        return;
    }
    if (event == QLatin1String("phx_leave")) {
        leave(c, ref, topic);
        return;
    }
    if (event == QLatin1String("access_token")) {
        updateToken(c, topic, payload.value("access_token").toString());
        return;
    }
    // Broadcast and presence are not served; other events are ignored.
}

std::variant<AuthContext, QString> RealtimeHub::tokenAuth(const Connection* c, const QString& token) const {
    // Without a token of its own, or with a key instead of a token, the channel acts as its connection.
    if (token.isEmpty() || token.startsWith(QLatin1String("sb_")) || token.toUtf8() == m_config.publicKey)
        return c->keyAuth;
    const JwtCheck check = verifyJwt(token.toUtf8(), m_config.jwtSecret, QDateTime::currentSecsSinceEpoch());
    if (!check.ok) return check.error;
    // A missing or non-string role claim counts as anon. The role goes into the policy lookup and
    // the row check, so a token naming any other role is refused here.
    const QString role = check.claims.value("role").toString("anon");
    if (role != "anon" && role != "authenticated" && role != "service_role")
        return QStringLiteral("JWT role is not allowed");
    return AuthContext{role, check.claims};
}

// A token without a numeric exp claim does not expire here. Otherwise it is expired from that very
// second on: exp 1000 still holds at 999 but not at 1000.
bool RealtimeHub::tokenExpired(const AuthContext& auth) const {
    const QJsonValue exp = auth.claims.value("exp");
    return exp.isDouble() && qint64(exp.toDouble()) <= QDateTime::currentSecsSinceEpoch();
}

// Checks the token first, so a refused one leaves an existing channel of this topic as it was.
// After that it closes the old channel, checks the limits, resolves each entry against the schema
// and stores the new channel before replying. The system messages follow the reply.
void RealtimeHub::join(Connection* c, const QJsonValue& joinRef, const QJsonValue& ref, const QString& topic,
                       const QJsonObject& payload) {
    auto auth = tokenAuth(c, payload.value("access_token").toString());
    if (auto* reason = std::get_if<QString>(&auth)) {
        send(c, joinRef, ref, topic, "phx_reply", errorReply("InvalidJWTToken: " + *reason));
        return;
    }
    // A second join of a joined topic replaces the first, which is closed.
    if (c->channels.contains(topic)) {
        const QString oldRef = c->channels.value(topic).joinRef;
        c->channels.remove(topic);
        send(c, oldRef, oldRef, topic, "phx_close", {});
    }

    Channel channel;
    channel.topic = topic;
    channel.joinRef = joinRef.toString();
    channel.auth = std::get<AuthContext>(auth);
    const QString name = topic.mid(int(qstrlen("realtime:")));
    const QJsonObject config = payload.value("config").toObject();
    const QJsonArray requested = config.value("postgres_changes").toArray();
    // Every entry costs a check per row change, so one socket holds only so many.
    qsizetype held = requested.size();
    for (auto it = c->channels.cbegin(); it != c->channels.cend(); ++it)
        if (it.key() != topic) held += it->subscriptions.size();
    // The second test bounds the number of channels, because a channel without postgres_changes
    // entries adds nothing to held. Both run before any entry is parsed or the schema refreshed.
    if (held > kMaxSubscriptions ||
        (!c->channels.contains(topic) && c->channels.size() >= kMaxSubscriptions)) {
        send(c, joinRef, ref, topic, "phx_reply",
             errorReply(QStringLiteral("Too many subscriptions on this connection (at most %1)")
                            .arg(kMaxSubscriptions)));
        return;
    }

    QJsonArray echoed;
    QStringList problems;
    std::shared_ptr<const SchemaCache> schema = m_schema.current();
    for (const QJsonValue& v : requested) {
        const QJsonObject entry = v.toObject();
        // This normalised entry is both hashed into the id and echoed back, so an omitted event
        // and an explicit `*` give the same id.
        QJsonObject params{{"event", entry.value("event").toString("*")},
                           {"schema", entry.value("schema").toString()},
                           {"table", entry.value("table").toString()}};
        if (entry.contains("filter")) params.insert("filter", entry.value("filter"));
        Subscription s;
        s.id = subscriptionId(params);
        s.event = params.value("event").toString();
        s.table = params.value("table").toString();
        s.valid = true;
        // A table unknown to the cache may be newer than it, so the schema is refreshed before the
        // entry is judged. The table pointer is taken afterwards, as it belongs to the schema
        // object held now.
        if (!schema->table(s.table)) schema = m_schema.refreshIfChanged(m_db);
        const Table* table = schema->table(s.table);
        if (s.event != "*" && s.event != "INSERT" && s.event != "UPDATE" && s.event != "DELETE") {
            problems << QStringLiteral("Error parsing `event` params: %1").arg(s.event);
            s.valid = false;
        } else if (params.value("schema").toString() != QLatin1String("public") || !table) {
            problems << QStringLiteral(
                            "Unable to subscribe to changes with given parameters: "
                            "schema %1, table %2 is not available")
                            .arg(params.value("schema").toString(), s.table);
            s.valid = false;
        } else if (entry.contains("filter")) {
            QString error;
            // A filter that parses must still name a column of this table, whose type
            // handleChange() later needs for the cast.
            s.filter = parseChangeFilter(entry.value("filter").toString(), &error);
            if (s.filter && !table->column(s.filter->column))
                error = QStringLiteral("Error parsing `filter` params: no column %1").arg(s.filter->column);
            if (!error.isEmpty()) {
                problems << error;
                s.valid = false;
            }
        }
        // Faulty entries are echoed and stored as well, so the reply matches the request entry by
        // entry and in order; handleChange() skips those with valid false.
        QJsonObject echo = params;
        echo.insert("id", s.id);
        echoed.append(echo);
        channel.subscriptions.append(s);
    }

    c->channels.insert(topic, channel);
    send(c, joinRef, ref, topic, "phx_reply",
         okReply(requested.isEmpty() ? QJsonObject{} : QJsonObject{{"postgres_changes", echoed}}));
    if (requested.isEmpty()) return;
    if (problems.isEmpty()) {
        send(c, joinRef, QJsonValue::Null, topic, "system",
             systemMessage("postgres_changes", "ok", "Subscribed to PostgreSQL", name));
    } else {
        // The channel stays open; the faulty subscriptions receive nothing.
        for (const QString& p : std::as_const(problems))
            send(c, joinRef, QJsonValue::Null, topic, "system",
                 systemMessage("postgres_changes", "error", p, name));
    }
    qCDebug(lcRealtime).noquote() << "joined" << topic << "as" << channel.auth.role;
}

// Answers ok even for a topic that is not joined, then with a null join reference, and sends
// phx_close just when there was a channel to remove.
void RealtimeHub::leave(Connection* c, const QJsonValue& ref, const QString& topic) {
    const auto it = c->channels.constFind(topic);
    const QString joinRef = it == c->channels.cend() ? QString() : it->joinRef;
    send(c, joinRef.isEmpty() ? QJsonValue::Null : QJsonValue(joinRef), ref, topic, "phx_reply", okReply());
    if (it == c->channels.cend()) return;
    c->channels.remove(topic);
    send(c, joinRef, joinRef, topic, "phx_close", {});
}

// Ends one channel from the server's side and leaves the socket and its other channels open. The
// entry is removed here, so a caller looping over channels must walk a copy of the keys, as
// handleChange() does.
void RealtimeHub::closeChannel(Connection* c, const QString& topic, const QString& reason) {
    const auto it = c->channels.constFind(topic);
    if (it == c->channels.cend()) return;
    const QString joinRef = it->joinRef;
    const QString name = topic.mid(int(qstrlen("realtime:")));
    c->channels.remove(topic);
    send(c, joinRef, QJsonValue::Null, topic, "system", systemMessage("system", "error", reason, name));
    send(c, joinRef, joinRef, topic, "phx_close", {});
}

// Replaces the channel's identity without a reply; it counts from the next change on, since
// handleChange() reads auth afresh each time. An empty token falls back to the connection's key
// through tokenAuth(), and a refused one closes the channel.
void RealtimeHub::updateToken(Connection* c, const QString& topic, const QString& token) {
    auto it = c->channels.find(topic);
    if (it == c->channels.end()) return;
    if (token.startsWith(QLatin1String("sb_"))) return;  // a key, not a token: ignored
    auto auth = tokenAuth(c, token);
    if (auto* reason = std::get_if<QString>(&auth)) {
        closeChannel(c, topic, "Token is not valid: " + *reason);
        return;
    }
    it->auth = std::get<AuthContext>(auth);
}

// Builds the SQL text that decides whether a role may read a row of the table, and keeps it per
// table and role until the schema version changes. Failed lookups give `false`, which hides the
// row, and are not cached, so the next change asks again.
QString RealtimeHub::policyCondition(const QString& table, const QString& role) {
    const qint64 version = m_schema.current()->version();
    if (version != m_policyVersion) {
        m_policyConditions.clear();  // policies may have changed with the schema
        m_policyVersion = version;
    }
    const QString cacheKey = table + '\n' + role;
    if (auto it = m_policyConditions.constFind(cacheKey); it != m_policyConditions.cend()) return *it;

    PgResult r = m_db.exec(
        "SELECT c.relrowsecurity, r.rolbypassrls FROM pg_class c JOIN pg_namespace n ON n.oid = "
        "c.relnamespace "
        "CROSS JOIN pg_roles r WHERE n.nspname = 'public' AND c.relname = $1 AND r.rolname = $2",
        {table.toUtf8(), role.toUtf8()});
    if (!r.ok() || r.rows() != 1) return QStringLiteral("false");
    QString condition;
    if (r.value(0, 0) != "t" || r.value(0, 1) == "t") {
        condition = QStringLiteral("true");
    } else {
        // The policies that apply to reading for this role: permissive ones OR-ed, restrictive AND-ed.
        PgResult p = m_db.exec(
            "SELECT p.polpermissive, coalesce(pg_get_expr(p.polqual, p.polrelid), 'false') "
            "FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid JOIN pg_namespace n ON n.oid = "
            "c.relnamespace "
            "WHERE n.nspname = 'public' AND c.relname = $1 AND p.polcmd IN ('r', '*') "
            "AND ('0'::oid = ANY (p.polroles) OR EXISTS (SELECT 1 FROM unnest(p.polroles) AS x "
            "WHERE pg_has_role($2, x, 'MEMBER'))) ORDER BY p.polname",
            {table.toUtf8(), role.toUtf8()});
        if (!p.ok()) return QStringLiteral("false");
        QStringList permissive, restrictive;
        for (int i = 0; i < p.rows(); ++i)
            (p.value(i, 0) == "t" ? permissive : restrictive) << '(' + p.text(i, 1) + ')';
        // Permissive a and b with restrictive c give `((a) OR (b)) AND (c)`. Without a permissive
        // policy the result starts with `false`, so restrictive ones alone grant nothing, as in
        // PostgreSQL itself.
        condition = permissive.isEmpty() ? QStringLiteral("false") : '(' + permissive.join(" OR ") + ')';
        if (!restrictive.isEmpty()) condition += " AND " + restrictive.join(" AND ");
    }
    m_policyConditions.insert(cacheKey, condition);
    return condition;
}

// Works in three stages: collect the matching subscriptions with their conditions, let the
// database decide which of them may see the row, then send one message per channel. If that query
// fails, nothing is sent.
void RealtimeHub::handleChange(const QByteArray& notification) {
    QJsonObject change = QJsonDocument::fromJson(notification).object();
    if (change.contains("large_change")) {
        const QByteArray id = QByteArray::number(qint64(change.value("large_change").toDouble()));
        // The notification holds just an id here, and DELETE ... RETURNING reads and clears the
        // stored payload in one step. This comes before the early return for an empty hub, so the
        // stored row goes even when nobody is connected.
        PgResult r = m_db.exec("DELETE FROM realtime.large_changes WHERE id = $1 RETURNING payload", {id});
        if (!r.ok() || r.rows() != 1) {
            qCWarning(lcRealtime) << "a large change could not be read back:" << r.message();
            return;
        }
        change = QJsonDocument::fromJson(r.value(0, 0)).object();
    }
    const QString table = change.value("table").toString();
    const QString type = change.value("type").toString();
    if (table.isEmpty() || m_connections.isEmpty()) return;
    // The conditions are tested against the new row where there is one and against the old row
    // otherwise. The old row is used whole here, while clients get it through keyOnly().
    const QJsonObject image =
        change.contains("record") ? change.value("record").toObject() : change.value("old_record").toObject();

    QJsonObject data{{"schema", change.value("schema")},
                     {"table", table},
                     {"commit_timestamp", change.value("commit_timestamp")},
                     {"type", type},
                     {"columns", change.value("columns")},
                     {"errors", QJsonValue::Null}};
    if (change.contains("record")) data.insert("record", change.value("record"));
    if (change.contains("old_record"))
        data.insert("old_record",
                    keyOnly(change.value("old_record").toObject(), change.value("primary_key").toArray()));

    // Every subscription that wants this change, with the condition its token must meet.
    struct Wanted {
        Connection* connection;
        QString topic;
        qint64 id;
    };
    QList<Wanted> wanted;
    QJsonArray checks;
    const auto schema = m_schema.current();
    const Table* described = schema->table(table);
    const QList<Connection*> connections = m_connections;
    for (Connection* c : connections) {
        // keys() is a copy, which lets closeChannel() remove an entry during the loop.
        const QStringList topics = c->channels.keys();
        for (const QString& topic : topics) {
            if (!m_connections.contains(c)) break;
            auto it = c->channels.constFind(topic);
            if (it == c->channels.cend()) continue;
            // Expiry is noticed when a change arrives, not by a timer, and the channel closes even
            // if none of its subscriptions match this change.
            if (tokenExpired(it->auth)) {
                closeChannel(c, topic, QStringLiteral("Token has expired"));
                continue;
            }
            for (const Subscription& s : it->subscriptions) {
                if (!s.valid || s.table != table || (s.event != "*" && s.event != type)) continue;
                QString condition = policyCondition(table, it->auth.role);
                QString value;
                if (s.filter) {
                    const Column* column = described ? described->column(s.filter->column) : nullptr;
                    if (!column) continue;
                    // The filter value is parameter 2 of the condition. With the policy `true`,
                    // the filter `id=eq.5` and a column type of bigint this gives `(true) AND "id"
                    // = $2::bigint`, and value holds 5.
                    condition = '(' + condition + ") AND " + s.filter->sqlCondition(2, column->type);
                    value = QString::fromUtf8(s.filter->sqlParameter());
                }
                // checks and wanted grow together, so position i means the same subscription in
                // both; the positions returned by the query rely on that. A null value marks a
                // subscription without a filter.
                checks.append(QJsonObject{
                    {"role", it->auth.role},
                    {"claims",
                     QString::fromUtf8(QJsonDocument(it->auth.claims).toJson(QJsonDocument::Compact))},
                    {"condition", condition},
                    {"value", s.filter ? QJsonValue(value) : QJsonValue(QJsonValue::Null)}});
                wanted.append({c, topic, s.id});
            }
        }
    }
    if (wanted.isEmpty()) return;

    // One query, in one read-only transaction, for all of them.
    QList<int> visible;
    if (m_db.exec("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY").ok()) {
        PgResult r =
            m_db.exec("SELECT array_to_json(realtime.visible_to($1::regclass, $2::jsonb, $3::jsonb))",
                      {("public." + quoteIdentifier(table)).toUtf8(),
                       QJsonDocument(image).toJson(QJsonDocument::Compact),
                       QJsonDocument(checks).toJson(QJsonDocument::Compact)});
        if (r.ok() && r.rows() == 1)
            for (const QJsonValue& v : QJsonDocument::fromJson(r.value(0, 0)).array()) visible << v.toInt();
        else
            qCWarning(lcRealtime) << "row check failed:" << r.sqlState() << r.message();
        // Nothing was written, and ROLLBACK also ends a transaction that an error has aborted,
        // which would refuse further statements on m_db.
        m_db.exec("ROLLBACK");
    }

    // Grouped per channel, in the order the subscriptions were found.
    QList<QPair<Connection*, QString>> order;
    // The hash collects the ids, while order keeps the sequence that QHash does not. If positions
    // 0, 1 and 2 pass and the first two share a channel, two messages go out, with two ids and
    // one.
    QHash<QPair<Connection*, QString>, QJsonArray> ids;
    for (int i : std::as_const(visible)) {
        if (i < 0 || i >= wanted.size()) continue;
        const auto key = qMakePair(wanted[i].connection, wanted[i].topic);
        if (!ids.contains(key)) order.append(key);
        ids[key].append(wanted[i].id);
    }
    for (const auto& key : std::as_const(order)) {
        if (!m_connections.contains(key.first) || !key.first->channels.contains(key.second)) continue;
        send(key.first, QJsonValue::Null, QJsonValue::Null, key.second, "postgres_changes",
             QJsonObject{{"ids", ids.value(key)}, {"data", data}});
    }
}

// Removes the given topic from each connection, or all channels when the topic is empty, and
// returns how many were told with phx_error. The sockets stay open, so clients can join again on
// them.
int RealtimeHub::failChannels(const QString& topic, const QString& reason) {
    int n = 0;
    for (Connection* c : std::as_const(m_connections)) {
        const QStringList topics = topic.isEmpty() ? c->channels.keys() : QStringList{topic};
        for (const QString& t : topics) {
            const auto it = c->channels.constFind(t);
            if (it == c->channels.cend()) continue;
            const QString joinRef = it->joinRef;
            c->channels.remove(t);
            send(c, joinRef, joinRef, t, "phx_error", QJsonObject{{"reason", reason}});
            ++n;
        }
    }
    return n;
}

// An empty topic is stopped here, because failChannels() would take it to mean all channels.
int RealtimeHub::crashChannels(const QString& topic) {
    return topic.isEmpty() ? 0 : failChannels(topic, QStringLiteral("channel_crash"));
}

void RealtimeHub::failAllChannels(const QString& reason) {
    const int n = failChannels(QString(), reason);
    qCInfo(lcRealtime) << "told" << n << "channels to join again:" << reason;
}

// A topic joined on several connections appears once for each of them.
QStringList RealtimeHub::joinedTopics() const {
    QStringList topics;
    for (const Connection* c : m_connections) topics << c->channels.keys();
    topics.sort();
    return topics;
}

}  // namespace velkaro::backend
