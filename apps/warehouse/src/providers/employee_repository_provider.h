#pragma once

#include "data/employee_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// The repository over the run's backend client and, when the scope has them, its database and write
// queue (a test scope over the backend only has neither).
extern const vx::Provider<std::shared_ptr<EmployeeRepository>> employeeRepositoryProvider;

}  // namespace velkaro
