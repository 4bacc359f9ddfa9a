/*
 * Builds the receipt repository on the watched database and sync outbox; a new repository also
 * restarts the receipt draft watching it.
 */
#include "providers/arrival_repository_provider.h"

#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<ArrivalRepository>> arrivalRepositoryProvider{
    "arrivalRepository", [](vx::Ref& ref) {
        return std::make_shared<ArrivalRepository>(ref.watch(powerSyncDbProvider), ref.watch(syncOutboxProvider));
    }};

}  // namespace velkaro
