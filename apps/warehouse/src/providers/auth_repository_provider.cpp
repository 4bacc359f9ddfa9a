#include "providers/auth_repository_provider.h"

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepository", [](vx::Ref& ref) {
        // A scope without a local database (some tests) signs in without the local copy.
        PowerSyncDb* db = optionalPowerSyncDb(ref);
        return std::make_shared<AuthRepository>(ref.watch(supabaseClientProvider), db);
    }};

}  // namespace velkaro
