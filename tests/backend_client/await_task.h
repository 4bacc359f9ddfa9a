#pragma once

// Waits for a task in a test, rethrowing what it threw (QCoro::waitFor would swallow it and hang).

#include <qcorotask.h>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace testing {

namespace detail {

template <class T>
QCoro::Task<> runCatching(QCoro::Task<T>& task, std::optional<T>& out, std::exception_ptr& error, bool& done,
                          QEventLoop& loop) {
    try {
        out.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> runCatching(QCoro::Task<>& task, std::exception_ptr& error, bool& done,
                                 QEventLoop& loop) {
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

}  // namespace detail

template <class T>
T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runCatching(task, error, done, loop);
        if (!done) loop.exec();
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        auto runner = detail::runCatching(task, out, error, done, loop);
        if (!done) loop.exec();
        if (error) std::rethrow_exception(error);
        return std::move(*out);
    }
}

}  // namespace testing
