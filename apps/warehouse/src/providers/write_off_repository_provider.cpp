/*
 * Creates the shared write-off store from the local database and the sync outbox, both watched so
 * that the store is built over their current values.
 */
#include "providers/write_off_repository_provider.h"

#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<WriteOffRepository>> writeOffRepositoryProvider{
    "writeOffRepository", [](vx::Ref& ref) {
        return std::make_shared<WriteOffRepository>(ref.watch(powerSyncDbProvider),
                                                    ref.watch(syncOutboxProvider));
    }};

}  // namespace velkaro
