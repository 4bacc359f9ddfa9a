/*
 * Names product photos, reads them from disk and sends them to Supabase storage as new objects. An
 * extension is first narrowed to a known image type, and that result feeds both the object name
 * and the content type. Upload and public URL encode bucket and name the same way, so they refer
 * to the same object.
 */
#include "data/storage/storage_object.h"

#include "common/ids.h"
#include "data/backend/supabase.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace velkaro::storage {

namespace {

struct ImageType {
    const char* extension;
    const char* contentType;
};

constexpr ImageType kImageTypes[] = {{"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"}, {"png", "image/png"},
                                     {"webp", "image/webp"}, {"gif", "image/gif"},   {"heic", "image/heic"},
                                     {"heif", "image/heif"}, {"bmp", "image/bmp"}};

// Encodes slashes too, so a value stays one path segment: "a/b c" becomes "a%2Fb%20c".
QByteArray segment(const QString& s) {
    return QUrl::toPercentEncoding(s);
}

}  // namespace

QString safeImageExtension(const QString& extension) {
    QString e = extension.trimmed().toLower();
    // Removes a single dot: " .PNG " gives "png", but "..png" keeps a dot, matches nothing and
    // becomes "jpg".
    if (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
    for (const ImageType& t : kImageTypes)
        if (e == QLatin1String(t.extension)) return e;
    return QStringLiteral("jpg");
}

QString imageExtensionOf(const QString& filePath) {
    const QString name = QFileInfo(filePath).fileName();
    // Takes the part after the last dot, so "a.b.PNG" gives "png", while "photo" and "photo." give
    // "jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return safeImageExtension(dot < 0 ? QString() : name.mid(dot + 1));
}

// Expects a result of safeImageExtension: the comparison is exact, so "PNG" would get image/jpeg.
QByteArray imageContentType(const QString& safeExtension) {
    for (const ImageType& t : kImageTypes)
        if (safeExtension == QLatin1String(t.extension)) return t.contentType;
    return "image/jpeg";
}

QString newObjectName(const QString& safeExtension) {
    return newUuid() + QLatin1Char('.') + safeExtension;
}

QString publicObjectUrl(const SupabaseClient& client, const QString& bucket, const QString& objectName) {
    const QByteArray url =
        client.storageUrl().toEncoded() + "/object/public/" + segment(bucket) + '/' + segment(objectName);
    return QString::fromUtf8(url);
}

// Arguments are taken by value because the coroutine may suspend while sending; the client is only
// pointed to and must outlive the task.
QCoro::Task<void> uploadObject(SupabaseClient* client, QString bucket, QString objectName, QByteArray bytes,
                               QByteArray contentType) {
    const QByteArray target =
        client->storageUrl().toEncoded() + "/object/" + segment(bucket) + '/' + segment(objectName);
    HttpRequest request{
        "POST",
        QUrl::fromEncoded(target, QUrl::StrictMode),
        {{"Content-Type", contentType}, {"Cache-Control", "max-age=3600"}, {"x-upsert", "false"}},
        std::move(bytes)};
    const HttpResponse response = co_await client->send(std::move(request));
    decodeResponse(response);  // throws on an error answer
}

QByteArray readPhoto(const QString& filePath) {
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("cannot read the photo: %1").arg(f.errorString()).toStdString());
    return f.readAll();
}

}  // namespace velkaro::storage
