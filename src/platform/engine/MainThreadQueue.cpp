/*
 * Post appends to one vector under the mutex; RunPending swaps that batch into a second vector and
 * calls it with the lock released.
 */
#include "platform/engine/MainThreadQueue.h"

#include <exception>
#include <string>

#include "base/Log.h"

namespace sf {

MainThreadQueue::MainThreadQueue() {
    pending.reserve(64);
    running.reserve(64);
}

void MainThreadQueue::Post(std::function<void()> work) {
    // Calling an empty function would throw, so it is never queued.
    if (!work) return;
    std::lock_guard lock(mutex);
    pending.push_back(std::move(work));
}

void MainThreadQueue::RunPending() {
    {
        std::lock_guard lock(mutex);
        if (pending.empty()) return;
        // Because the lock ends with this block, work may call Post without deadlocking.
        running.swap(pending);
    }
    for (auto& work : running) {
        try {
            work();
        } catch (const std::exception& error) {
            LogError(std::string("Exception in main-thread work: ") + error.what());
        } catch (...) {
            LogError("Exception in main-thread work");
        }
    }
    running.clear();
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard lock(mutex);
    return pending.size();
}

}  // namespace sf
