/*
 * Pairs a task's exception with the stack at the reporting point, not the throwing one.
 */
#include "app/task_runner.h"

#include "app/error_hooks.h"

namespace velkaro {

void reportTaskError(const std::exception_ptr& error) {
    reportZoneError(error, captureStackTrace());
}

}  // namespace velkaro
