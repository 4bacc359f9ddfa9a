#pragma once

#include <qcorotask.h>
#include <QString>

namespace velkaro {

class SupabaseClient;

// Photos of services, payment methods and the storefront, in the public bucket "images".
class SupabaseStorageHelper {
public:
    static constexpr auto kBucket = "images";

    // Uploads the photo under a new random name with its file's extension (made safe: lower case, an
    // image type, else jpg) and gives its public URL. Throws std::runtime_error "Supabase upload error:
    // <error>" on failure. Without a client, the process-wide one is used.
    static QCoro::Task<QString> uploadImage(QString filePath, SupabaseClient* client = nullptr);
};

}  // namespace velkaro
