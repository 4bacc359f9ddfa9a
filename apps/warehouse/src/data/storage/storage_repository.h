#pragma once

#include "state/provider.h"

#include <qcorotask.h>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro {

class SupabaseClient;

// Product photos in the public bucket "product_images". Quick product creation goes on without a
// photo when the upload fails, so failures come back as no URL (and a log line).
class StorageRepository {
public:
    static constexpr auto kBucket = "product_images";

    explicit StorageRepository(SupabaseClient* client) : m_client(client) {}

    // Uploads the photo under a new random name with the given extension (without a dot; made safe:
    // lower case, an image type, else jpg) and gives its public URL, or none on failure.
    QCoro::Task<std::optional<QString>> uploadProductImage(QString filePath, QString extension);

private:
    SupabaseClient* m_client;
};

}  // namespace velkaro
