#pragma once

#include "api_error.h"
#include "auth.h"
#include "config.h"
#include "http_types.h"
#include "pg.h"
#include "request_tx.h"
#include "schema_cache.h"
#include "sql_builder.h"

#include <QElapsedTimer>
#include <functional>
#include <variant>

namespace velkaro::backend {

// The REST service under /rest/v1: tables and functions of the public schema. Each request runs in its
// own transaction under the role and claims of its token, so the database's row-level security decides
// what it may see and change. One is made per request, on the connection that request holds.
class RestService {
public:
    RestService(PgConnection& db, SchemaStore& schema, const ServerConfig& config);

    HttpResponse handle(const HttpRequest& request);

private:
    struct Prefer {
        QString returnMode;  // "", minimal, representation, headers-only
        QString resolution;  // "", merge-duplicates, ignore-duplicates
        bool missingDefault = false;
        bool count = false;
        QStringList applied;
    };
    struct Outcome {
        std::optional<qint64> total;
        qint64 rows = 0;
        QByteArray body;   // JSON array
        QByteArray first;  // first object, or empty
        bool inserted = false;
    };
    using Check = std::function<std::optional<ApiError>(const Outcome&)>;

    HttpResponse handleTable(const HttpRequest& req, const AuthContext& auth, const QList<QueryPair>& pairs);
    HttpResponse handleRpc(const HttpRequest& req, const AuthContext& auth, const QList<QueryPair>& pairs,
                           const QString& name);
    HttpResponse read(const HttpRequest& req, const AuthContext& auth, const Table& table, const ApiQuery& q,
                      const Prefer& prefer);
    HttpResponse insert(const HttpRequest& req, const AuthContext& auth, const Table& table,
                        const ApiQuery& q, const Prefer& prefer);
    HttpResponse update(const HttpRequest& req, const AuthContext& auth, const Table& table,
                        const ApiQuery& q, const Prefer& prefer);
    HttpResponse remove(const HttpRequest& req, const AuthContext& auth, const Table& table,
                        const ApiQuery& q, const Prefer& prefer);

    std::variant<Outcome, ApiError> execute(const AuthContext& auth, const HttpRequest& req, bool readOnly,
                                            const Sql& sql, const Check& check = {});
    const Table* findTable(const QString& name);
    const SchemaCache& schema() const { return *m_schema; }
    ReadRange readRange(const HttpRequest& req, const ApiQuery& q) const;
    HttpResponse readResponse(const HttpRequest& req, const Outcome& o, const ReadRange& range, bool single,
                              const Prefer& prefer) const;
    HttpResponse writeResponse(const HttpRequest& req, const Outcome& o, int status, bool representation,
                               bool single, const QByteArray& contentRange, const Prefer& prefer) const;

    static Prefer parsePrefer(const HttpRequest& req);
    static bool wantsSingle(const HttpRequest& req);
    static std::optional<ApiError> singleCheck(const Outcome& o, bool single);

    PgConnection& m_db;
    SchemaStore& m_store;
    std::shared_ptr<const SchemaCache> m_schema;
    const ServerConfig& m_config;
    QElapsedTimer m_started;  // the request's parse counts against its statement time-out
};

HttpResponse errorResponse(const ApiError& error);
QByteArray contentRange(qint64 lower, qint64 upper, std::optional<qint64> total);

}  // namespace velkaro::backend
