#pragma once

#include "data/inventory_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// One repository over the run's backend client, local database and write queue; tests override it.
extern const vx::Provider<std::shared_ptr<InventoryRepository>> inventoryRepositoryProvider;

}  // namespace velkaro
