#pragma once

#include "data/storefront_settings_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// Built with the backend client, the local database (when open) and the write queue.
extern const vx::Provider<std::shared_ptr<StorefrontSettingsRepository>> storefrontSettingsRepositoryProvider;

}  // namespace velkaro
