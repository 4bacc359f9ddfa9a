#pragma once

#include "auth.h"
#include "config.h"
#include "http_types.h"
#include "pg.h"
#include "schema_cache.h"

#include <QStringList>
#include <optional>

namespace velkaro::backend {

// Storage under /storage/v1: uploads (raw body) into buckets and public downloads. Object rows live in
// storage.objects, where row-level security decides who may add or replace what; the bytes are kept in
// <data folder>/storage/<object id>, so an object's name never becomes a file path.
// One is made per request, on the connection that request holds.
class StorageService {
public:
    StorageService(PgConnection& db, const SchemaCache& schema, const ServerConfig& config);

    static constexpr qint64 kMaxObjectBytes = 50LL * 1024 * 1024;

    // encodedPath: the still percent-encoded path after /storage/v1, e.g. /object/images/a%20b.png
    HttpResponse handle(const HttpRequest& request, const QByteArray& encodedPath);

    // The decoded segments of an object path; nullopt for names this server does not store (empty,
    // "." or ".." segments, control characters).
    static std::optional<QStringList> objectPath(const QList<QByteArray>& encodedSegments);

private:
    HttpResponse upload(const HttpRequest& request, const QString& bucket, const QString& name, bool update);
    HttpResponse download(const QString& bucket, const QString& name, bool head);
    QString objectFile(const QString& id) const;

    PgConnection& m_db;
    const SchemaCache& m_schema;
    const ServerConfig& m_config;
};

}  // namespace velkaro::backend
