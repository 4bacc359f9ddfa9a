#include "http_server.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcHttp, "velkaro.backend.http")

namespace velkaro::backend {

namespace {

QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            return "UNKNOWN";
    }
}

}  // namespace

BackendServer::BackendServer(ServerConfig config, QObject* parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_db(m_config.database),
      m_rest(m_db, m_cache, m_config),
      m_storage(m_db, m_config),
      m_realtime(m_db, m_cache, m_config),
      m_listener(m_config.database, "velkaro_realtime") {}

HttpRequest BackendServer::toRequest(const QHttpServerRequest& request, const QString& servicePath) {
    HttpRequest r;
    r.method = methodName(request.method());
    r.path = servicePath;
    r.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    for (const auto& [name, value] : request.headers()) {
        const QByteArray key = name.toLower();
        if (r.headers.contains(key))
            r.headers[key] += ", " + value;
        else
            r.headers.insert(key, value);
    }
    r.body = request.body();
    return r;
}

QHttpServerResponse BackendServer::toResponse(const HttpResponse& response) {
    const auto status = static_cast<QHttpServerResponse::StatusCode>(response.status);
    QHttpServerResponse r = response.contentType.isEmpty()
                                ? QHttpServerResponse(QByteArray(), QByteArray(), status)
                                : QHttpServerResponse(response.contentType, response.body, status);
    for (const auto& [name, value] : response.headers) r.addHeader(name, value);
    return r;
}

bool BackendServer::start(QString* error) {
    if (!m_db.connect(error)) return false;
    if (!m_cache.load(m_db, error)) return false;

    const auto rest = [this](const QString& path, const QHttpServerRequest& request) {
        const HttpResponse resp = m_rest.handle(toRequest(request, path));
        qCDebug(lcHttp).noquote() << methodName(request.method()) << request.url().path() << resp.status;
        return toResponse(resp);
    };
    m_http.route("/rest/v1/rpc/<arg>", [rest](const QString& fn, const QHttpServerRequest& request) {
        return rest("rpc/" + fn, request);
    });
    m_http.route("/rest/v1/<arg>", [rest](const QString& table, const QHttpServerRequest& request) {
        return rest(table, request);
    });
    m_http.route("/storage/v1/<arg>", [this](const QUrl&, const QHttpServerRequest& request) {
        // The object name is taken from the still-encoded path, one segment at a time.
        const QByteArray path =
            request.url().path(QUrl::FullyEncoded).toUtf8().mid(int(qstrlen("/storage/v1")));
        const HttpResponse resp = m_storage.handle(toRequest(request, QString()), path);
        qCDebug(lcHttp).noquote() << methodName(request.method()) << "storage" << resp.status;
        return toResponse(resp);
    });
    if (m_config.testHooks) addTestHooks();

    // The HTTP server upgrades a WebSocket request only once a route has taken it; this route takes
    // the upgrade without answering, and the socket then reaches the hub, which checks the key.
    m_http.route("/realtime/v1/websocket",
                 [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return;
                     responder.write(QByteArray(R"({"message":"a WebSocket upgrade is expected"})"),
                                     "application/json", QHttpServerResponder::StatusCode::BadRequest);
                 });
    connect(&m_http, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_http.hasPendingWebSocketConnections())
            m_realtime.accept(m_http.nextPendingWebSocketConnection());
    });
    connect(&m_listener, &PgListener::notified, &m_realtime, &RealtimeHub::handleChange);
    if (!m_listener.start(error)) return false;

    m_http.setMissingHandler([](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        qCDebug(lcHttp).noquote() << "no route for" << request.url().path();
        responder.write(QByteArray(R"({"message":"no Route matched with those values"})"), "application/json",
                        QHttpServerResponder::StatusCode::NotFound);
    });

    m_port = m_http.listen(QHostAddress::LocalHost, m_config.port);
    if (m_port == 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_config.port);
        return false;
    }
    return true;
}

void BackendServer::addTestHooks() {
    qCWarning(lcHttp) << "realtime test hooks are enabled";
    // Only the service role may use them, even in a test run.
    const auto serviceOnly = [this](const QHttpServerRequest& request) {
        const HttpRequest r = toRequest(request, QString());
        QByteArray apikeyFromQuery;
        auto auth = authenticate(r.headers, apikeyFromQuery, m_config, QDateTime::currentSecsSinceEpoch());
        return std::holds_alternative<AuthContext>(auth) &&
               std::get<AuthContext>(auth).role == "service_role";
    };
    m_http.route("/realtime/v1/test/crash", [this, serviceOnly](const QHttpServerRequest& request) {
        if (!serviceOnly(request)) return QHttpServerResponse(QHttpServerResponse::StatusCode::Forbidden);
        const QString topic = QUrlQuery(request.url()).queryItemValue("topic", QUrl::FullyDecoded);
        const int n = m_realtime.crashChannels(topic);
        return QHttpServerResponse(QJsonObject{{"crashed", n}});
    });
    m_http.route("/realtime/v1/test/channels", [this, serviceOnly](const QHttpServerRequest& request) {
        if (!serviceOnly(request)) return QHttpServerResponse(QHttpServerResponse::StatusCode::Forbidden);
        return QHttpServerResponse(QJsonArray::fromStringList(m_realtime.joinedTopics()));
    });
}

}  // namespace velkaro::backend
