#include "providers/warehouse_repository_provider.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<WarehouseRepository>> warehouseRepositoryProvider{
    "warehouseRepository", [](vx::Ref& ref) {
        PowerSyncDb* db = hasPowerSyncDb() ? ref.watch(powerSyncDbProvider) : nullptr;
        return std::make_shared<WarehouseRepository>(ref.watch(supabaseClientProvider), db);
    }};

}  // namespace velkaro
