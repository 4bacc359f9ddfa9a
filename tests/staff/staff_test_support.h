#pragma once

// Shared by the staff tests: running a task to its end, and the snack bar's last message.

#include "utils/snack_bar.h"

#include <qcorotask.h>
#include <QEventLoop>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>

namespace staff_test {

// Runs a task in a nested loop; returns its result or rethrows its error.
template <class T>
T run(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto body = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = body();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The message on screen, or empty; clear() hides it so the next one is seen.
inline QString snack() {
    auto* s = velkaro::SnackBarService::instance();
    return s->isVisible() ? s->message() : QString();
}
inline void clearSnack() {
    velkaro::SnackBarService::instance()->hide();
}

}  // namespace staff_test
