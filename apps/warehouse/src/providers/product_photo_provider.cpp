/*
 * Binds the watched backend client into an upload function, so that callers pass just a path; the
 * function holds the client without owning it.
 */
#include "providers/product_photo_provider.h"

#include "data/backend/supabase.h"
#include "data/storage/supabase_storage_helper.h"

namespace velkaro::inventory {

const vx::Provider<PhotoUploader> productPhotoUploaderProvider{
    "productPhotoUploader", [](vx::Ref& ref) -> PhotoUploader {
        SupabaseClient* client = ref.watch(supabaseClientProvider);
        return [client](QString path) { return SupabaseStorageHelper::uploadImage(std::move(path), client); };
    }};

}  // namespace velkaro::inventory
