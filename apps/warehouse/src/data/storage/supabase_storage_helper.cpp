/*
 * Uploads a photo file to the storage bucket and hands back its public URL. The path's extension
 * fixes both the new object's name and its content type, and the URL is built only once the upload
 * has finished.
 */
#include "data/storage/supabase_storage_helper.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"
#include "data/storage/storage_object.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcStorageHelper, "velkaro.storage.images")

namespace velkaro {

QCoro::Task<QString> SupabaseStorageHelper::uploadImage(QString filePath, SupabaseClient* client) {
    QString error;
    try {
        if (!client) throw std::logic_error("no backend client");
        SupabaseClient* c = client;
        const QString ext = storage::imageExtensionOf(filePath);
        const QString name = storage::newObjectName(ext);
        co_await storage::uploadObject(c, QString::fromLatin1(kBucket), name, storage::readPhoto(filePath),
                                       storage::imageContentType(ext));
        co_return storage::publicObjectUrl(*c, QString::fromLatin1(kBucket), name);
    } catch (const std::exception& e) {
        // Only the text is kept here; the single log line and throw below then serve every
        // std::exception from the try block.
        error = errorText(e);
    }
    qCWarning(lcStorageHelper).noquote() << "SupabaseStorageHelper.uploadImage error:" << error;
    throw std::runtime_error(("Supabase upload error: " + error).toStdString());
}

}  // namespace velkaro
