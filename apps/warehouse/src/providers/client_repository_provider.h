#pragma once

#include "data/client_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// The repository over the run's backend client, database and write queue.
extern const vx::Provider<std::shared_ptr<ClientRepository>> clientRepositoryProvider;

}  // namespace velkaro
