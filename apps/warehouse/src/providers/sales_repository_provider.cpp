/*
 * Builds the sales repository over the watched local database and sync outbox, and again when
 * either gives a new value.
 */
#include "providers/sales_repository_provider.h"

#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<SalesRepository>> salesRepositoryProvider{
    "salesRepository", [](vx::Ref& ref) {
        return std::make_shared<SalesRepository>(ref.watch(powerSyncDbProvider),
                                                 ref.watch(syncOutboxProvider));
    }};

}  // namespace velkaro
