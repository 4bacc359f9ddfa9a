/*
 * Builds a shared repository, handing it whatever optionalPowerSyncDb finds in the scope without
 * checking the result here.
 */
#include "providers/kitchen_analytics_repository_provider.h"

#include "data/power_sync_db.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<KitchenAnalyticsRepository>> kitchenAnalyticsRepositoryProvider{
    "kitchenAnalyticsRepository",
    [](vx::Ref& ref) { return std::make_shared<KitchenAnalyticsRepository>(optionalPowerSyncDb(ref)); }};

}  // namespace velkaro
