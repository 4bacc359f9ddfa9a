#pragma once

// Every coroutine a screen controller starts goes through its task runner. The runner lives inside
// the controller: once the controller is gone, whatever its tasks still deliver is dropped, so no
// continuation of a closed screen runs. An exception escaping a task reaches the error hooks once.

#include "common/detached_task.h"

#include <qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velkaro {

void reportTaskError(const std::exception_ptr& error);

class TaskRunner {
public:
    TaskRunner() = default;
    // Orphans the running tasks: they finish, but hand nothing back.
    ~TaskRunner() { m_state->alive = false; }
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Starts `task`; `onDone` runs when it completes, only while this runner lives.
    void run(QCoro::Task<> task, std::function<void()> onDone = {}) {
        drive(std::move(task), m_state, std::move(onDone));
    }
    // Starts `task`; `onResult` gets its value when it completes, only while this runner lives.
    template <class T, class F>
    requires(!std::is_void_v<T>) void run(QCoro::Task<T> task, F onResult) {
        driveValue<T>(std::move(task), m_state, std::function<void(T)>(std::move(onResult)));
    }

    // Starts `task` for its effect; its value is not needed.
    template <class T>
    requires(!std::is_void_v<T>) void run(QCoro::Task<T> task) {
        driveValue<T>(std::move(task), m_state, std::function<void(T)>());
    }

    // Tasks started whose end has not been handed back yet (a continuation that starts another task
    // keeps the count above zero): tests wait for it to reach zero.
    int pending() const { return m_state->pending; }

private:
    struct State {
        bool alive = true;
        int pending = 0;
    };

    // The driver coroutines are the only tasks nobody holds: they end on their own.
    static void drive(QCoro::Task<> task, std::shared_ptr<State> state, std::function<void()> onDone) {
        auto driver = [](QCoro::Task<> t, std::shared_ptr<State> s,
                         std::function<void()> done) -> QCoro::Task<> {
            const DetachedTask running;
            ++s->pending;
            std::exception_ptr error;
            try {
                co_await t;
            } catch (...) {
                error = std::current_exception();
            }
            if (error)
                reportTaskError(error);
            else if (s->alive && done)
                deliver([&] { done(); });
            --s->pending;
        };
        QCoro::Task<> running = driver(std::move(task), std::move(state), std::move(onDone));
        (void)running;
    }

    template <class T>
    static void driveValue(QCoro::Task<T> task, std::shared_ptr<State> state,
                           std::function<void(T)> onResult) {
        auto driver = [](QCoro::Task<T> t, std::shared_ptr<State> s,
                         std::function<void(T)> deliverTo) -> QCoro::Task<> {
            const DetachedTask running;
            ++s->pending;
            std::optional<T> value;
            std::exception_ptr error;
            try {
                value.emplace(co_await t);
            } catch (...) {
                error = std::current_exception();
            }
            if (error)
                reportTaskError(error);
            else if (s->alive && deliverTo)
                deliver([&] { deliverTo(std::move(*value)); });
            --s->pending;
        };
        QCoro::Task<> running = driver(std::move(task), std::move(state), std::move(onResult));
        (void)running;
    }

    // A continuation that throws is reported like the task itself.
    template <class F>
    static void deliver(F&& f) {
        try {
            f();
        } catch (...) {
            reportTaskError(std::current_exception());
        }
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace velkaro
