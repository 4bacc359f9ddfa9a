/*
 * Wires the service repository together: the backend client, the local database and the write
 * queue each come from their own provider and go straight into its constructor.
 */
#include "providers/service_repository_provider.h"

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<ServiceRepository>> serviceRepositoryProvider{
    "serviceRepository", [](vx::Ref& ref) {
        return std::make_shared<ServiceRepository>(ref.watch(supabaseClientProvider), ref.watch(powerSyncDbProvider),
                                                   ref.watch(syncOutboxProvider));
    }};

}  // namespace velkaro
