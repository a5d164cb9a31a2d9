// Work handed to the main thread from other threads (web requests, readiness
// checks, ad callbacks). Post is thread-safe; the engine runs everything posted
// before the start of a frame early in that frame, in posting order. Work posted
// while the queue runs waits for the next frame. Held by shared pointer so a
// poster that outlives the engine posts into a queue nobody runs, harmlessly.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace sf {

class MainThreadQueue {
public:
    MainThreadQueue();

    void Post(std::function<void()> work);
    // Runs the work posted so far; an exception from one item is logged and the rest still run.
    void RunPending();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;
};

}  // namespace sf
