#pragma once

#include <qcorotask.h>
#include <QByteArray>
#include <QString>

namespace velkaro {

class SupabaseClient;

namespace storage {

// The extension an uploaded photo is stored under: lower case, from the image types below; anything
// else (no extension, an odd one, path tricks) becomes "jpg". A leading dot is ignored.
QString safeImageExtension(const QString& extension);
// The extension of a file's own name (not of its folders), made safe as above.
QString imageExtensionOf(const QString& filePath);
QByteArray imageContentType(const QString& safeExtension);

// A new random object name: UUID version 4, a dot and the extension.
QString newObjectName(const QString& safeExtension);

// <storage>/object/public/<bucket>/<name>, each segment percent-encoded.
QString publicObjectUrl(const SupabaseClient& client, const QString& bucket, const QString& objectName);

// Uploads bytes as a new object (never replacing one). Throws BackendError.
QCoro::Task<void> uploadObject(SupabaseClient* client, QString bucket, QString objectName, QByteArray bytes,
                               QByteArray contentType);

// The bytes of a photo file; throws std::runtime_error when it cannot be read.
QByteArray readPhoto(const QString& filePath);

}  // namespace storage
}  // namespace velkaro
