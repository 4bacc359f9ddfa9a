/*
 * Builds the recipe repository and the modifier repository over the same two watched values, the
 * local database and the sync outbox, so that a new value of either one makes the container build
 * both afresh.
 */
#include "providers/kitchen_recipes_repository_provider.h"

#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

namespace velkaro {

const vx::Provider<std::shared_ptr<KitchenRecipesRepository>> kitchenRecipesRepositoryProvider{
    "kitchenRecipesRepository", [](vx::Ref& ref) {
        return std::make_shared<KitchenRecipesRepository>(ref.watch(powerSyncDbProvider), ref.watch(syncOutboxProvider));
    }};

const vx::Provider<std::shared_ptr<ModifiersRepository>> modifiersRepositoryProvider{
    "modifiersRepository", [](vx::Ref& ref) {
        return std::make_shared<ModifiersRepository>(ref.watch(powerSyncDbProvider), ref.watch(syncOutboxProvider));
    }};

}  // namespace velkaro
