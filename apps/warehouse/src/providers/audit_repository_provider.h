#pragma once

#include "data/audit_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// The repository over the run's database, write queue and backend client.
extern const vx::Provider<std::shared_ptr<AuditRepository>> auditRepositoryProvider;

}  // namespace velkaro
