#pragma once

// Runs a task to its end in a nested event loop and returns its result or rethrows its error.
// (QCoro::waitFor loses a task's exception and then waits forever.)

#include <qcorotask.h>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

template <class T>
T runTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    // A named closure: it must outlive the coroutine that refers to its captures.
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
