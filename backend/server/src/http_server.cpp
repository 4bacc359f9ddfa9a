/*
 * Serves HTTP requests by path prefix: REST and storage work goes to worker threads, while
 * realtime sockets, test hooks and refusals are handled on the event loop. A worker borrows a
 * pooled connection, computes the whole response and posts it back, because replies must be given
 * on this object's thread. The event loop keeps a database connection of its own, used for schema
 * loading and by the realtime hub, and two listeners tell it about row changes and schema reloads.
 * Starting goes in a fixed order, database and schema first and the listening socket last, so no
 * request is taken before the schema has been read.
 */
#include "http_server.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcHttp, "velkaro.backend.http")

namespace velkaro::backend {

namespace {

HttpResponse jsonResponse(int status, const QJsonDocument& body) {
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = body.toJson(QJsonDocument::Compact);
    return r;
}

HttpResponse message(int status, const QString& text) {
    return jsonResponse(status, QJsonDocument(QJsonObject{{"message", text}}));
}

}  // namespace

// The other members are built from m_config, not from the parameter, which has been moved from by
// then. This works because m_config is declared first in the class and members are initialised in
// declaration order.
BackendServer::BackendServer(ServerConfig config, QObject* parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_db(m_config.database),
      m_pool(m_config.database, m_config.workers),
      m_realtime(m_db, m_schema, m_config),
      m_listener(m_config.database, "velkaro_realtime"),
      m_schemaListener(m_config.database, "pgrst") {
    // There are as many threads as pooled connections, so a running task finds a free connection
    // and does not block in acquire. Further requests wait in the thread pool's queue instead.
    m_workers.setMaxThreadCount(m_pool.size());
    // A negative timeout keeps idle worker threads alive, so they are not started again after a
    // quiet spell.
    m_workers.setExpiryTimeout(-1);
}

// The wait has to be in the destructor body: members are destroyed only after it, and running work
// still uses the pool, the schema and the configuration.
BackendServer::~BackendServer() {
    // Answers still on their way are dropped with this object; the work itself is let finish.
    m_workers.waitForDone();
}

// Called on the event loop and returns at once; the answer comes later through reply. Work runs on
// another thread, so it must own what it needs, which is why callers capture the request by value.
void BackendServer::onWorker(std::function<HttpResponse(PgConnection&)> work, const HttpFront::Reply& reply) {
    m_workers.start([this, work = std::move(work), reply] {
        HttpResponse response;
        {
            // The lease lives only in this block, so the connection is back in the pool before the
            // answer is posted and does not wait for the event loop.
            PgPool::Lease db = m_pool.acquire();
            response = work(*db);
        }
        // With this object as context and a queued connection, reply runs on the event loop's
        // thread, as the front requires.
        QMetaObject::invokeMethod(
            this, [reply, response] { reply(response); }, Qt::QueuedConnection);
    });
}

// Builds the complete bytes of an answer, since a refused request never reaches handle. A status
// without a text of its own, such as 413, gets the body size message.
QByteArray BackendServer::refusal(const QByteArray& target, int status) {
    const QString what = status == 411   ? QStringLiteral("A request body needs a Content-Length")
                         : status == 431 ? QStringLiteral("The request head is too large")
                         : status == 400 ? QStringLiteral("The request is not valid HTTP")
                         : status == 408 ? QStringLiteral("The request did not arrive in time")
                                         : QStringLiteral("The request body is too large");
    HttpResponse r;
    // For example, 413 on a storage path is sent with statusCode "413" and code EntityTooLarge,
    // while 411 and 431 both carry InvalidRequest.
    if (target.startsWith("/storage/v1/")) {
        // Storage answers its errors as 400 with the real status in the body.
        r = jsonResponse(400, QJsonDocument(QJsonObject{{"statusCode", QString::number(status)},
                                                        {"code", status == 413   ? "EntityTooLarge"
                                                                 : status == 408 ? "RequestTimeout"
                                                                                 : "InvalidRequest"},
                                                        {"error", "Invalid Request"},
                                                        {"message", what}}));
    } else {
        r = message(status, what);
    }
    // The first false is keepAlive: the refused body may still be on the wire, so the connection
    // cannot be used for another request.
    return HttpFront::serialize(r, false, false);
}

// Picks the service on the event loop and either queues the work or answers directly. The prefix
// is compared while the path is still percent-encoded, so an encoded slash does not count as a
// separator here.
void BackendServer::handle(const RequestHead& head, HttpRequest request, const HttpFront::Reply& reply) {
    const QUrl url = QUrl::fromEncoded(head.target);
    const QByteArray encodedPath = url.path(QUrl::FullyEncoded).toUtf8();
    request.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();

    if (encodedPath.startsWith("/rest/v1/")) {
        // REST gets the decoded rest of the path: "/rest/v1/my%20table" becomes "my table".
        request.path = QUrl::fromPercentEncoding(encodedPath.mid(int(qstrlen("/rest/v1/"))));
        onWorker(
            [this, request](PgConnection& db) {
                const HttpResponse resp = RestService(db, m_schema, m_config).handle(request);
                qCDebug(lcHttp).noquote() << request.method << request.path << resp.status;
                return resp;
            },
            reply);
        return;
    }
    if (encodedPath.startsWith("/storage/v1/")) {
        // The object name is taken from the still-encoded path, one segment at a time.
        const QByteArray path = encodedPath.mid(int(qstrlen("/storage/v1")));
        // The path passed on keeps its leading slash and its encoding: "/storage/v1/object/a%2Fb"
        // arrives as "/object/a%2Fb", so the slash inside the name can still be told from a
        // separator.
        onWorker(
            [this, request, path](PgConnection& db) {
                const HttpResponse resp =
                    StorageService(db, *m_schema.current(), m_config).handle(request, path);
                qCDebug(lcHttp).noquote() << request.method << "storage" << resp.status;
                return resp;
            },
            reply);
        return;
    }
    // Valid upgrades of this path are handed to m_http by the front, so a request that gets here
    // is an ordinary one.
    if (encodedPath == "/realtime/v1/websocket")
        return reply(message(400, "a WebSocket upgrade is expected"));
    // Without testHooks these paths fall through to the same 404 as an unknown route.
    if (m_config.testHooks && encodedPath.startsWith("/realtime/v1/test/"))
        return reply(testHook(encodedPath, request));
    qCDebug(lcHttp) << "no route for" << encodedPath;
    reply(message(404, "no Route matched with those values"));
}

// Runs on the event loop itself, not on a worker, because it works directly on the realtime hub.
HttpResponse BackendServer::testHook(const QByteArray& path, const HttpRequest& request) {
    // Only the service role may use them, even in a test run.
    auto auth = authenticate(request.headers, {}, m_config, QDateTime::currentSecsSinceEpoch());
    if (!std::holds_alternative<AuthContext>(auth) || std::get<AuthContext>(auth).role != "service_role") {
        HttpResponse r;
        r.status = 403;
        return r;
    }
    if (path == "/realtime/v1/test/crash") {
        const QString topic =
            QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue("topic", QUrl::FullyDecoded);
        return jsonResponse(200, QJsonDocument(QJsonObject{{"crashed", m_realtime.crashChannels(topic)}}));
    }
    if (path == "/realtime/v1/test/channels")
        return jsonResponse(200, QJsonDocument(QJsonArray::fromStringList(m_realtime.joinedTopics())));
    return message(404, "no Route matched with those values");
}

// Stops at the first step that fails and returns false with the reason in error. The object's
// signals are connected here, so it is meant to be called once.
bool BackendServer::start(QString* error) {
    if (!m_db.connect(error)) return false;
    if (!m_schema.reload(m_db, error)) return false;
    if (m_config.testHooks) qCWarning(lcHttp) << "realtime test hooks are enabled";

    // The HTTP server upgrades a WebSocket request only once a route has taken it; this route takes
    // the upgrade without answering, and the socket then reaches the hub, which checks the key.
    m_http.route("/realtime/v1/websocket",
                 [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return;
                     responder.write(QByteArray(R"({"message":"a WebSocket upgrade is expected"})"),
                                     "application/json", QHttpServerResponder::StatusCode::BadRequest);
                 });
    // One signal may stand for several waiting sockets, so the loop takes them until none is
    // pending.
    connect(&m_http, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_http.hasPendingWebSocketConnections())
            m_realtime.accept(m_http.nextPendingWebSocketConnection());
    });
    m_http.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(QByteArray(R"({"message":"no Route matched with those values"})"), "application/json",
                        QHttpServerResponder::StatusCode::NotFound);
    });

    // Connected before the listener starts, so its first notification already has a receiver.
    connect(&m_listener, &PgListener::notified, &m_realtime, &RealtimeHub::handleChange);
    // Changes made while the listener was away were never told: every channel is told to join again
    // and read afresh.
    connect(&m_listener, &PgListener::reconnected, &m_realtime, [this] {
        // The database may have restarted: the event loop's own connection is tried now, so a dead one
        // is replaced before the next change needs it, not by losing that change.
        m_db.exec("SELECT 1");
        // If the probe above found the connection dead, exec has closed it and the next exec opens
        // a new one.
        m_realtime.failAllChannels(QStringLiteral("database_reconnected"));
    });
    if (!m_listener.start(error)) return false;
    connect(&m_schemaListener, &PgListener::notified, this, [this](const QByteArray& payload) {
        // An empty payload or one containing "reload schema" triggers the reload; others on this
        // channel, such as "reload config", are ignored.
        if (!payload.isEmpty() && !payload.contains("reload schema")) return;
        QString why;
        // A failed reload is only logged, so the server goes on running.
        if (!m_schema.reload(m_db, &why)) qCWarning(lcHttp) << "schema reload failed:" << why;
    });
    if (!m_schemaListener.start(error)) return false;
    // Changes of the schema while the listener was away were not announced.
    connect(&m_schemaListener, &PgListener::reconnected, this, [this] {
        QString why;
        if (!m_schema.reload(m_db, &why)) qCWarning(lcHttp) << "schema reload failed:" << why;
    });

    // Copied into a local so that the limit callback captures a plain number and not this object.
    const qint64 restLimit = m_config.maxRestBody;
    m_front = new HttpFront([this](const RequestHead& head, HttpRequest request,
                                   HttpFront::Reply reply) { handle(head, std::move(request), reply); },
                            [restLimit](const QByteArray& target) {
                                return target.startsWith("/storage/v1/") ? StorageService::kMaxObjectBytes
                                                                         : restLimit;
                            },
                            &BackendServer::refusal, this);
    // Set before listen, so that the limit already holds for the first connection.
    m_front->setMaxConnectionsPerAddress(m_config.maxConnectionsPerAddress);
    if (!m_front->listen(QHostAddress::LocalHost, m_config.port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_config.port);
        return false;
    }
    // Qt expects the TCP server to be listening before it is bound. From here on m_http receives
    // the connections the front leaves pending.
    m_http.bind(m_front);
    // Read back from the socket: with a configured port of 0 the system chooses one, and port()
    // must report that.
    m_port = m_front->serverPort();
    return true;
}

}  // namespace velkaro::backend
