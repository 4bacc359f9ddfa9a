#pragma once

// A coroutine nobody awaits (a closed screen's read, a dropped provider's load) runs on after its
// owner is gone, still using the services it was started with: the database, the backend client.
// Each such coroutine holds one DetachedTask while it runs, so whoever owns those services can let
// the coroutines end before the services go.

#include <atomic>

namespace velkaro {

class DetachedTask {
public:
    DetachedTask() { counter().fetch_add(1, std::memory_order_relaxed); }
    ~DetachedTask() { counter().fetch_sub(1, std::memory_order_relaxed); }
    DetachedTask(const DetachedTask&) = delete;
    DetachedTask& operator=(const DetachedTask&) = delete;

    // How many are running in this process.
    static int running() { return counter().load(std::memory_order_relaxed); }

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> count{0};
        return count;
    }
};

}  // namespace velkaro
