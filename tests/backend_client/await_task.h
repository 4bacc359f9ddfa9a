#pragma once

// Waits for a task in a test, rethrowing what it threw.

#include "support/run_task.h"

namespace testing {

template <class T>
T await(QCoro::Task<T> task) {
    return runTask(std::move(task));
}

}  // namespace testing
