#pragma once

#include "config.h"
#include "http_types.h"
#include "pg.h"
#include "pg_listener.h"
#include "realtime_hub.h"
#include "rest_service.h"
#include "schema_cache.h"
#include "storage_service.h"

#include <QHttpServer>
#include <QObject>
#include <memory>

namespace velkaro::backend {

// The HTTP front: routes each service prefix to its handler. Realtime (/realtime/v1) and storage
// (/storage/v1) attach here beside REST.
class BackendServer : public QObject {
    Q_OBJECT
public:
    explicit BackendServer(ServerConfig config, QObject* parent = nullptr);

    // Connects to the database, reads the schema and listens on 127.0.0.1.
    bool start(QString* error);
    quint16 port() const { return m_port; }

    static HttpRequest toRequest(const QHttpServerRequest& request, const QString& servicePath);
    static QHttpServerResponse toResponse(const HttpResponse& response);

private:
    void addTestHooks();

    ServerConfig m_config;
    PgConnection m_db;
    SchemaCache m_cache;
    RestService m_rest;
    StorageService m_storage;
    RealtimeHub m_realtime;
    PgListener m_listener;
    QHttpServer m_http;
    quint16 m_port = 0;
};

}  // namespace velkaro::backend
