/*
 * Builds the repository that the dashboard's pull and figures use; it watches the backend client,
 * so a replaced client gives a new repository.
 */
#include "providers/dashboard_repository_provider.h"

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider{
    "dashboardRepository", [](vx::Ref& ref) {
        return std::make_shared<DashboardRepository>(ref.watch(supabaseClientProvider),
                                                     optionalPowerSyncDb(ref));
    }};

}  // namespace velkaro
