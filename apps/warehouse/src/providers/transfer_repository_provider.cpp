/*
 * Creates the transfer repository from the local database, the sync outbox and the backend client,
 * and creates it anew when one of these watched providers changes.
 */
#include "providers/transfer_repository_provider.h"

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<TransferRepository>> transferRepositoryProvider{
    "transferRepository", [](vx::Ref& ref) {
        return std::make_shared<TransferRepository>(ref.watch(powerSyncDbProvider), ref.watch(syncOutboxProvider),
                                                    ref.watch(supabaseClientProvider));
    }};

}  // namespace velkaro
