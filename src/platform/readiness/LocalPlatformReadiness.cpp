/*
 * Checks the database root and the data folder on a new thread per request, then posts the
 * resulting status to the main thread. Threads are kept until destruction, which joins them, while
 * a weak reference to a lifetime token lets a posted answer notice that the object is gone.
 */
#include "platform/readiness/LocalPlatformReadiness.h"

#include <fstream>

#include "base/Log.h"
#include "platform/http/Url.h"

namespace sf {

LocalPlatformReadiness::LocalPlatformReadiness(std::filesystem::path dataFolder, std::string databaseRoot,
                                               PostToMainThread postToMainThread)
    : dataFolder(std::move(dataFolder)),
      databaseRoot(std::move(databaseRoot)),
      postToMainThread(std::move(postToMainThread)) {}

LocalPlatformReadiness::~LocalPlatformReadiness() {
    // Dropped before the joins, so answers still queued find the token expired and skip their
    // callback. The joins are needed because workers use this object's members; they do not take
    // the mutex, so holding it here cannot block them.
    lifetime.reset();
    std::lock_guard lock(mutex);
    for (std::thread& worker : workers) worker.join();
}

void LocalPlatformReadiness::CheckAndFixDependencies(ReadinessCallback onChecked) {
    const std::weak_ptr<int> alive = lifetime;
    std::lock_guard lock(mutex);
    workers.emplace_back([this, alive, onChecked = std::move(onChecked)]() mutable {
        const DependencyStatus status = RunChecks();
        postToMainThread([alive, status, onChecked = std::move(onChecked)] {
            if (!alive.expired()) onChecked(status);
        });
    });
}

DependencyStatus LocalPlatformReadiness::RunChecks() const {
    if (!SplitUrl(databaseRoot) || !databaseRoot.ends_with('/')) {
        LogError("Platform services: the database root is not an http(s) address ending in \"/\"");
        return DependencyStatus::UnavailableInvalid;
    }
    std::error_code error;
    std::filesystem::create_directories(dataFolder, error);
    // "Fixing" the dependency is creating the folder; a probe file shows it takes writes.
    const std::filesystem::path probe = dataFolder / ".readiness_probe";
    {
        std::ofstream file(probe, std::ios::trunc);
        file << "ok";
        // Buffered output may fail only when flushed, so the flush decides the result.
        if (!file.flush()) {
            LogError("Platform services: the data folder " + dataFolder.string() + " cannot be written");
            return DependencyStatus::UnavailableOther;
        }
    }
    std::filesystem::remove(probe, error);
    return DependencyStatus::Available;
}

}  // namespace sf
