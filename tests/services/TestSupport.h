// Shared pieces of the service tests: a main-thread queue the test drains
// itself, and a temporary folder removed with everything in it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>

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

    // Drains until the predicate holds, waiting for other threads to post; the deadline is
    // only a guard against a hung test, never part of what is checked.
    bool DrainUntil(const std::function<bool()>& isDone,
                    std::chrono::seconds guard = std::chrono::seconds(20)) {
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

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device device;
        folder = std::filesystem::temp_directory_path() /
                 ("squadfall-services-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(folder);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return folder; }

private:
    std::filesystem::path folder;
};

}  // namespace sf::test
