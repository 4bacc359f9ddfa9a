#pragma once

#include "data/auth_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// Built with the backend client and the local database (when open) and a UUID generator.
extern const vx::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

}  // namespace velkaro
