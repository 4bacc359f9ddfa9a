#pragma once

#include "data/kitchen_recipes_repository.h"
#include "data/modifiers_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// One repository each over the run's local database and write queue; tests override them.
extern const vx::Provider<std::shared_ptr<KitchenRecipesRepository>> kitchenRecipesRepositoryProvider;
extern const vx::Provider<std::shared_ptr<ModifiersRepository>> modifiersRepositoryProvider;

}  // namespace velkaro
