#include "providers/warehouse_repository_provider.h"

#include <stdexcept>

namespace velkaro {

const vx::Provider<std::shared_ptr<WarehouseRepository>> warehouseRepositoryProvider{
    "warehouseRepository", [](vx::Ref& ref) {
        // A scope without a local database (some tests) works on the backend alone.
        PowerSyncDb* db = nullptr;
        try {
            db = ref.watch(powerSyncDbProvider);
        } catch (const std::logic_error&) {
        }
        return std::make_shared<WarehouseRepository>(ref.watch(supabaseClientProvider), db);
    }};

}  // namespace velkaro
