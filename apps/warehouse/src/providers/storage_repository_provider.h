#pragma once

#include "data/storage/storage_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// The photo store over the run's backend client.
extern const vx::Provider<std::shared_ptr<StorageRepository>> storageRepositoryProvider;

}  // namespace velkaro
