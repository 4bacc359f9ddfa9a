/*
 * Builds the storage repository on the backend client, the one thing it takes from another
 * provider.
 */
#include "providers/storage_repository_provider.h"

#include "data/backend/supabase.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<StorageRepository>> storageRepositoryProvider{
    "storageRepository", [](vx::Ref& ref) {
        return std::make_shared<StorageRepository>(ref.watch(supabaseClientProvider));
    }};

}  // namespace velkaro
