#pragma once

#include "data/sales_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// One store of sales for the run, over the local database and the write queue.
extern const vx::Provider<std::shared_ptr<SalesRepository>> salesRepositoryProvider;

}  // namespace velkaro
