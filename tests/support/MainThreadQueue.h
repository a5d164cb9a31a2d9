// Work posted to "the main thread", run only when the test drains it, so a
// test decides when callbacks run and can wait for ones posted by other threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace sf::test {

class MainThreadQueue {
public:
    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(work));
            arrived.notify_all();
        };
    }

    // Runs everything posted so far (and what that posts in turn); returns how many ran.
    int Drain() {
        int count = 0;
        while (true) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex);
                if (pending.empty()) return count;
                work = std::move(pending.front());
                pending.pop_front();
            }
            work();
            ++count;
        }
    }

    // Drains until the predicate holds, waiting for other threads to post; the guard
    // only stops a hung test, it is never part of what is checked.
    bool DrainUntil(const std::function<bool()>& isDone,
                    std::chrono::seconds guard = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + guard;
        while (true) {
            Drain();
            if (isDone()) return true;
            std::unique_lock lock(mutex);
            if (!arrived.wait_until(lock, deadline, [this] { return !pending.empty(); })) return isDone();
        }
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> pending;
};

}  // namespace sf::test
