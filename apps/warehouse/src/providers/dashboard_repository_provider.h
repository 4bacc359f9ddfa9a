#pragma once

#include "data/dashboard_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// One repository over the scope's backend client and local database; read by the dashboard's
// providers, never watched.
extern const vx::Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider;

}  // namespace velkaro
