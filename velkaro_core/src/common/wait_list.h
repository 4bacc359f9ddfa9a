#pragma once

// Coroutines waiting for something an object announces: a flush has ended, a queue has fallen idle.
// Each waiter is resumed exactly once, from the owner's event loop, however often the announcement
// comes. Awaiting the announcing signal instead resumes the waiter once per emission queued before
// it runs: a second emission resumes a coroutine that has already gone on and ended.

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <utility>
#include <vector>

namespace velkaro {

class WaitList {
public:
    explicit WaitList(QObject* owner) : m_owner(owner) {}
    WaitList(const WaitList&) = delete;
    WaitList& operator=(const WaitList&) = delete;

    // co_await waits.next(): suspends until the next release().
    auto next() {
        struct Awaiter {
            WaitList* list;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter) { list->m_waiting.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    // Resumes every coroutine waiting now, each once, after the caller has returned to the event
    // loop; one that starts waiting meanwhile waits for the next release. Once the owner is gone
    // nothing resumes: the continuations would reach a destroyed object.
    void release() {
        for (std::coroutine_handle<> waiter : std::exchange(m_waiting, {}))
            QMetaObject::invokeMethod(m_owner, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    int waiting() const { return static_cast<int>(m_waiting.size()); }

private:
    QObject* m_owner;
    std::vector<std::coroutine_handle<>> m_waiting;
};

}  // namespace velkaro
