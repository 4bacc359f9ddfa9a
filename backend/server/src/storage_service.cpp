/*
 * Turns object requests into a database row plus a file named after that row's id. handle() splits
 * and decodes the path, then passes a bucket and a clean name to upload() or download(). An upload
 * checks the caller and headers, writes the body to a temporary file, writes the row inside a
 * Transaction, and then orders the file rename and the commit by whether the object's file already
 * exists. A download looks the row up as the anonymous role and reads the file once that
 * transaction has ended. Both run on the one connection they are given, and objectFile() keeps
 * their file names in agreement.
 */
#include "storage_service.h"

#include "request_tx.h"
#include "rest_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcStorage, "velkaro.backend.storage")

namespace velkaro::backend {

namespace {

// Storage errors travel as HTTP 400 with the real status as a string in the body.
HttpResponse storageError(const QString& statusCode, const QString& code, const QString& error,
                          const QString& message) {
    HttpResponse r;
    // "500" is the one code that also becomes the HTTP status; "404" or "409" goes out as HTTP 400
    // and is readable only in the body.
    r.status = statusCode == QLatin1String("500") ? 500 : 400;
    r.contentType = "application/json; charset=utf-8";
    r.body =
        QJsonDocument(
            QJsonObject{{"statusCode", statusCode}, {"code", code}, {"error", error}, {"message", message}})
            .toJson(QJsonDocument::Compact);
    return r;
}

HttpResponse notFound() {
    return storageError("404", "NoSuchKey", "not_found", "Object not found");
}

// The bare media type of a Content-Type value, lower case.
QByteArray mediaType(const QByteArray& contentType) {
    // "Image/PNG; charset=x" becomes "image/png". Without a semicolon the whole value is trimmed
    // and lowered.
    const qsizetype semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

// Types a browser runs as a page when it opens the object's address; never taken.
bool isActiveContent(const QByteArray& contentType) {
    const QByteArray type = mediaType(contentType);
    return type == "text/html" || type == "application/xhtml+xml" || type == "image/svg+xml";
}

// What an object is served as: the image type it was stored with, else plain bytes, so nothing stored
// is shown as a page or a script.
QByteArray servedType(const QByteArray& storedType) {
    // Matching is exact on the bare lower-case type, so an image type missing from this set is
    // served as plain bytes.
    static const QSet<QByteArray> images = {"image/png", "image/jpeg", "image/jpg",
                                            "image/gif", "image/webp", "image/avif",
                                            "image/bmp", "image/heic", "image/heif"};
    const QByteArray type = mediaType(storedType);
    return images.contains(type) ? type : QByteArrayLiteral("application/octet-stream");
}

HttpResponse internalError(const QString& message) {
    return storageError("500", "InternalError", "Internal", message);
}

// Ends the request's transaction on every way out of a scope: unless commit() was called or the
// start failed, the destructor rolls back. Callers can therefore return an error at any point and
// leave the shared connection ready for its next statement.
class Transaction {
public:
    Transaction(PgConnection& db, const SchemaCache& schema, const AuthContext& auth, bool readOnly)
        : m_db(db), m_begin(beginRequest(db, schema, auth, readOnly)) {
        m_done = !m_begin.ok();  // a failed start is already rolled back
    }
    ~Transaction() {
        if (!m_done) m_db.exec("ROLLBACK");
    }
    bool ok() const { return m_begin.ok(); }
    const PgResult& begin() const { return m_begin; }
    bool commit() {
        // Set before COMMIT runs, so a failed commit is not followed by a ROLLBACK from the
        // destructor.
        m_done = true;
        return m_db.exec("COMMIT").ok();
    }

private:
    PgConnection& m_db;
    PgResult m_begin;
    bool m_done = false;
};

}  // namespace

// Only references are kept, so the connection, schema and config must outlive the service.
StorageService::StorageService(PgConnection& db, const SchemaCache& schema, const ServerConfig& config)
    : m_db(db), m_schema(schema), m_config(config) {}

std::optional<QStringList> StorageService::objectPath(const QList<QByteArray>& encodedSegments) {
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    QStringList segments;
    for (const QByteArray& raw : encodedSegments) {
        // Skipped rather than refused, so "a//b.png" and "a/b.png" name the same object.
        if (raw.isEmpty()) continue;  // leading, trailing and doubled slashes
        // Decoding comes after the split and before the checks: "%2e%2e" is seen as ".." and
        // "a%2Fb" as a segment holding a slash, and both are refused.
        const QString s = QUrl::fromPercentEncoding(raw);
        if (s == QLatin1String(".") || s == QLatin1String("..") || s.contains(control) || s.contains('/') ||
            s.contains('\\'))
            return std::nullopt;
        segments << s;
    }
    // A path made of slashes alone has no name left.
    if (segments.isEmpty()) return std::nullopt;
    return segments;
}

QString StorageService::objectFile(const QString& id) const {
    return QDir(m_config.dataDir).filePath(QStringLiteral("storage/") + id);
}

HttpResponse StorageService::handle(const HttpRequest& request, const QByteArray& encodedPath) {
    QList<QByteArray> parts = encodedPath.split('/');
    while (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
    // The shortest route is "object", a bucket and one name segment. "/object/images/a.png" splits
    // into an empty part, dropped above, and exactly these three.
    if (parts.size() < 3 || parts.first() != "object")
        return storageError("404", "NotFound", "not_found", "Route not found");
    parts.removeFirst();
    if (m_config.dataDir.isEmpty()) return internalError("storage has no data folder");

    // "public" in this position is taken as the read route, so it cannot serve as a bucket name
    // for uploads.
    const bool publicRead = parts.first() == "public";
    if (publicRead) {
        parts.removeFirst();
        if (request.method != "GET" && request.method != "HEAD")
            return storageError("405", "MethodNotAllowed", "Method Not Allowed", "Method not allowed");
    }
    // Counted again because dropping "public" may leave too little: "/object/public/images" has a
    // bucket but no name.
    if (parts.size() < 2) return notFound();
    // takeFirst() also removes the bucket from parts, leaving just the name's segments for
    // objectPath(). For "/object/images/" that is one empty segment, which ends in InvalidKey.
    const QString bucket = QUrl::fromPercentEncoding(parts.takeFirst());
    const auto segments = objectPath(parts);
    if (!segments || bucket.isEmpty() || bucket.contains('/'))
        return storageError("400", "InvalidKey", "Invalid Input", "Invalid key");
    const QString name = segments->join('/');

    if (publicRead) return download(bucket, name, request.method == "HEAD");
    if (request.method == "POST") return upload(request, bucket, name, false);
    if (request.method == "PUT") return upload(request, bucket, name, true);
    return storageError("405", "MethodNotAllowed", "Method Not Allowed", "Method not allowed");
}

HttpResponse StorageService::upload(const HttpRequest& request, const QString& bucket, const QString& name,
                                    bool update) {
    QByteArray apikeyFromQuery;
    // If the query repeats apikey, the last one wins; mid(7) skips "apikey=".
    for (const QByteArray& pair : request.rawQuery.split('&'))
        if (pair.startsWith("apikey=")) apikeyFromQuery = QUrl::fromPercentEncoding(pair.mid(7)).toUtf8();
    auto auth = authenticate(request.headers, apikeyFromQuery, m_config, QDateTime::currentSecsSinceEpoch());
    // Errors marked gateway keep the general error format; the others are reported in the storage
    // format as 403.
    if (auto* e = std::get_if<ApiError>(&auth)) {
        if (e->gateway) return errorResponse(*e);
        return storageError("403", "InvalidJWT", "Unauthorized", e->message);
    }
    const AuthContext& ctx = std::get<AuthContext>(auth);

    const QByteArray contentType = request.headers.value("content-type", "text/plain;charset=UTF-8");
    if (contentType.startsWith("multipart/form-data"))
        return storageError("415", "InvalidMimeType", "invalid_mime_type",
                            "Send the file as the raw request body");
    if (isActiveContent(contentType))
        return storageError(
            "415", "InvalidMimeType", "invalid_mime_type",
            QStringLiteral("mime type %1 is not supported").arg(QString::fromUtf8(mediaType(contentType))));
    // A body of exactly kMaxObjectBytes, 52428800 bytes, is still accepted.
    if (request.body.size() > kMaxObjectBytes)
        return storageError("413", "EntityTooLarge", "Payload too large",
                            "The object exceeded the maximum allowed size");
    const QByteArray cacheControl = request.headers.value("cache-control", "max-age=3600");
    // Matters for POST only; with update set, the UPDATE below is chosen first.
    const bool upsert = request.headers.value("x-upsert").trimmed().toLower() == "true";

    // The bytes go to a temporary file first and take the object's id as their name only once the row
    // is written, so a refused upload leaves nothing behind.
    const QString folder = QDir(m_config.dataDir).filePath(QStringLiteral("storage"));
    if (!QDir().mkpath(folder)) return internalError("cannot create the storage folder");
    // Created in the folder of the final files, so the later rename stays within one directory.
    // Until auto-remove is switched off, every early return deletes it.
    QTemporaryFile temp(folder + QStringLiteral("/upload-XXXXXX"));
    // The flush makes a write error, such as a full disk, show up here, before the database is
    // touched.
    if (!temp.open() || temp.write(request.body) != request.body.size() || !temp.flush())
        return internalError("cannot store the object");

    Transaction tx(m_db, m_schema, ctx, false);
    if (!tx.ok()) {
        // A state such as "PT403" carries its status after the prefix, so mid(2) yields "403" for
        // the body.
        if (tx.begin().sqlState().startsWith("PT"))
            return storageError(QString::fromLatin1(tx.begin().sqlState().mid(2)), "InvalidJWT",
                                "Unauthorized", tx.begin().message());
        return internalError("Database error");
    }
    PgResult exists = m_db.exec("SELECT storage.bucket_exists($1)", {bucket.toUtf8()});
    if (!exists.ok()) return internalError("Database error");
    if (exists.value(0, 0) != "t")
        return storageError("404", "NoSuchBucket", "Bucket not found", "Bucket not found");

    // The order must match $1 to $5 in all three statements; the size is bound as text, hence the
    // ::bigint casts.
    const SqlParams params{bucket.toUtf8(), name.toUtf8(), contentType, cacheControl,
                           QByteArray::number(request.body.size())};
    QByteArray sql;
    if (update)
        sql =
            "UPDATE storage.objects SET content_type = $3, cache_control = $4, size = $5::bigint, "
            "updated_at = now() WHERE bucket_id = $1 AND name = $2 AND owner_company = auth.company_id() "
            "RETURNING id";
    else if (upsert)
        sql =
            "INSERT INTO storage.objects (bucket_id, name, content_type, cache_control, size) "
            "VALUES ($1, $2, $3, $4, $5::bigint) ON CONFLICT (bucket_id, owner_company, name) DO UPDATE SET "
            "content_type = EXCLUDED.content_type, cache_control = EXCLUDED.cache_control, "
            "size = EXCLUDED.size, updated_at = now() RETURNING id";
    else
        sql =
            "INSERT INTO storage.objects (bucket_id, name, content_type, cache_control, size) "
            "VALUES ($1, $2, $3, $4, $5::bigint) RETURNING id";
    PgResult r = m_db.exec(sql, params);
    if (!r.ok()) {
        // 23505 is PostgreSQL's unique violation, here a plain insert of a name already taken;
        // 42501 is insufficient privilege, which row-level security also raises.
        if (r.sqlState() == "23505")
            return storageError("409", "KeyAlreadyExists", "Duplicate", "The resource already exists");
        if (r.sqlState() == "42501") return storageError("403", "AccessDenied", "Unauthorized", r.message());
        qCWarning(lcStorage) << "upload failed:" << r.sqlState() << r.message();
        return internalError("Database error");
    }
    // An UPDATE that matches no row succeeds with an empty result, so a PUT to an unknown name
    // ends here.
    if (r.rows() != 1) return notFound();
    // Neither the UPDATE nor the upsert changes the id, so a replaced object maps to its existing
    // file. That is what lets the file's existence choose the commit order below.
    const QString id = r.text(0, 0);
    const QString file = objectFile(id);
    auto moveIntoPlace = [&] {
        std::error_code ec;
        // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do;
        // the error_code form reports failure instead of throwing.
        std::filesystem::rename(temp.fileName().toStdString(), file.toStdString(), ec);
        if (!ec) temp.setAutoRemove(false);
        return !ec;
    };

    // A new object's bytes are in place before its row commits, so a committed row always has them. A
    // replaced object keeps its old bytes until the new row has committed: a failed commit leaves it
    // whole, and a crash in between leaves the old bytes served and the new ones in the upload file.
    if (!QFile::exists(file)) {
        if (!moveIntoPlace()) return internalError("cannot store the object");
        if (!tx.commit()) {
            // The row was not committed, so its bytes must not stay behind.
            QFile::remove(file);
            return internalError("Database error");
        }
    } else {
        // Concurrent replaces of one object commit in the order of its row lock; holding this across
        // commit and rename makes their bytes land in that order too.
        static QMutex replacing;
        // The mutex is static, so it is shared by all service instances in the process and by
        // replaces of different objects.
        const QMutexLocker lock(&replacing);
        // On failure the temporary file is removed on return and the old bytes stay in place.
        if (!tx.commit()) return internalError("Database error");
        if (!moveIntoPlace()) {
            qCWarning(lcStorage).noquote()
                << "object" << id << "committed but its new bytes were not moved in";
            return internalError("cannot store the object");
        }
    }
    qCDebug(lcStorage).noquote() << "stored" << bucket << "object of" << request.body.size() << "bytes";
    HttpResponse ok;
    ok.contentType = "application/json; charset=utf-8";
    ok.body =
        QJsonDocument(QJsonObject{{"Id", id}, {"Key", bucket + '/' + name}}).toJson(QJsonDocument::Compact);
    return ok;
}

HttpResponse StorageService::download(const QString& bucket, const QString& name, bool head) {
    // The id is about to become a file name, so anything but a lower-case hyphenated UUID is
    // refused before objectFile() sees it.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QString id, contentType, cacheControl;
    {
        // Opened read-only and never committed: leaving the block rolls it back, so no transaction
        // stays open while the file is read.
        Transaction tx(m_db, m_schema, AuthContext{"anon", QJsonObject{{"role", "anon"}}}, true);
        if (!tx.ok()) return internalError("Database error");
        PgResult r = m_db.exec("SELECT id, content_type, cache_control FROM storage.public_object($1, $2)",
                               {bucket.toUtf8(), name.toUtf8()});
        if (!r.ok()) return internalError("Database error");
        if (r.rows() != 1) return notFound();
        id = r.text(0, 0);
        contentType = r.text(0, 1);
        cacheControl = r.text(0, 2);
    }
    if (!uuid.match(id).hasMatch()) return internalError("bad object id");
    QFile f(objectFile(id));
    // A row whose file cannot be opened gets the same answer as a missing row.
    if (!f.open(QIODevice::ReadOnly)) return notFound();
    HttpResponse resp;
    resp.contentType = servedType(contentType.toUtf8());
    // Keeps browsers from guessing another type from the bytes, which would undo the choice made
    // by servedType().
    resp.headers.append({QByteArray("X-Content-Type-Options"), QByteArray("nosniff")});
    // HEAD still opens the file above, so it reports a missing object just as GET does, but reads
    // no bytes.
    resp.body = head ? QByteArray() : f.readAll();
    if (!cacheControl.isEmpty()) resp.headers.append({"Cache-Control", cacheControl.toUtf8()});
    return resp;
}

}  // namespace velkaro::backend
