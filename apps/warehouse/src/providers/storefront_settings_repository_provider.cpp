/*
 * Builds the storefront settings repository from the backend client, the local database and the
 * write queue.
 */
#include "providers/storefront_settings_repository_provider.h"

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<StorefrontSettingsRepository>> storefrontSettingsRepositoryProvider{
    "storefrontSettingsRepository", [](vx::Ref& ref) {
        // Asked for in its optional form, since the database need not be open here.
        PowerSyncDb* db = optionalPowerSyncDb(ref);
        return std::make_shared<StorefrontSettingsRepository>(ref.watch(supabaseClientProvider), db,
                                                              ref.watch(syncOutboxProvider));
    }};

}  // namespace velkaro
