/*
 * Uploads a product photo and turns every standard exception on the way, from reading the file to
 * the server's answer, into an empty result with a warning.
 */
#include "data/storage/storage_repository.h"

#include "data/backend/supabase.h"
#include "data/storage/storage_object.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStorage, "velkaro.storage")

namespace velkaro {

QCoro::Task<std::optional<QString>> StorageRepository::uploadProductImage(QString filePath,
                                                                          QString extension) {
    try {
        // One checked extension serves both name and content type, so the two agree.
        const QString ext = storage::safeImageExtension(extension);
        const QString name = storage::newObjectName(ext);
        co_await storage::uploadObject(m_client, QString::fromLatin1(kBucket), name,
                                       storage::readPhoto(filePath), storage::imageContentType(ext));
        // Built only after the upload has succeeded, so a returned URL names a stored object.
        const QString url = storage::publicObjectUrl(*m_client, QString::fromLatin1(kBucket), name);
        qCInfo(lcStorage).noquote() << "StorageRepository: uploaded image, URL =" << url;
        co_return url;
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "Error uploading image to storage:" << e.what();
    }
    co_return std::nullopt;
}

}  // namespace velkaro
