#pragma once

#include "data/warehouse_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// Built with the backend client and the local database (when open).
extern const vx::Provider<std::shared_ptr<WarehouseRepository>> warehouseRepositoryProvider;

}  // namespace velkaro
