#pragma once

// Shared by the staff tests: running a task to its end, and the snack bar's last message.

#include "support/run_task.h"
#include "support/test_snack_bars.h"
#include "utils/snack_bar.h"

#include <QString>

namespace staff_test {

// Runs a task in a nested loop; returns its result or rethrows its error.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// The message on screen, or empty; clear() hides it so the next one is seen.
inline QString snack() {
    auto* s = (&testing::snackBars());
    return s->isVisible() ? s->message() : QString();
}
inline void clearSnack() {
    (&testing::snackBars())->hide();
}

}  // namespace staff_test
