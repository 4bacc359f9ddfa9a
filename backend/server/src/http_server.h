#pragma once

#include "config.h"
#include "http_front.h"
#include "http_types.h"
#include "pg.h"
#include "pg_listener.h"
#include "pg_pool.h"
#include "realtime_hub.h"
#include "rest_service.h"
#include "schema_cache.h"
#include "storage_service.h"

#include <QHttpServer>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace velkaro::backend {

// The HTTP front: routes each service prefix to its handler. REST (/rest/v1) and storage (/storage/v1)
// requests run on a few worker threads, each with a database connection of its own, so a slow or
// blocked request holds up only itself while the event loop goes on accepting requests and serving
// realtime (/realtime/v1). Bodies over the limit are refused before they are read.
class BackendServer : public QObject {
    Q_OBJECT
public:
    explicit BackendServer(ServerConfig config, QObject* parent = nullptr);
    ~BackendServer() override;

    // Connects to the database, reads the schema and listens on 127.0.0.1.
    bool start(QString* error);
    quint16 port() const { return m_port; }

    // The answer to a request refused before its body was read.
    static QByteArray refusal(const QByteArray& target, int status);

private:
    void handle(const RequestHead& head, HttpRequest request, const HttpFront::Reply& reply);
    void onWorker(std::function<HttpResponse(PgConnection&)> work, const HttpFront::Reply& reply);
    HttpResponse testHook(const QByteArray& path, const HttpRequest& request);

    ServerConfig m_config;
    PgConnection m_db;  // the event loop's own: schema reads and realtime checks
    SchemaStore m_schema;
    PgPool m_pool;
    QThreadPool m_workers;
    RealtimeHub m_realtime;
    PgListener m_listener;
    PgListener m_schemaListener;
    QHttpServer m_http;  // takes the WebSocket upgrades the front hands on
    HttpFront* m_front = nullptr;
    quint16 m_port = 0;
};

}  // namespace velkaro::backend
