// The readiness check of a local run: on a worker thread it makes sure the data
// folder, where analytics and the remote-configuration cache are written, exists
// and takes a file, and that the cloud database root is an http(s) address
// ending in "/". The first failing check gives the status (logged with its
// reason); all passing gives Available. Destroying the object waits for checks
// still running; their answers are then dropped.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/readiness/PlatformReadiness.h"

namespace sf {

class LocalPlatformReadiness : public PlatformReadiness {
public:
    LocalPlatformReadiness(std::filesystem::path dataFolder, std::string databaseRoot,
                           PostToMainThread postToMainThread);
    ~LocalPlatformReadiness() override;
    LocalPlatformReadiness(const LocalPlatformReadiness&) = delete;
    LocalPlatformReadiness& operator=(const LocalPlatformReadiness&) = delete;

    void CheckAndFixDependencies(ReadinessCallback onChecked) override;

private:
    DependencyStatus RunChecks() const;

    const std::filesystem::path dataFolder;
    const std::string databaseRoot;
    const PostToMainThread postToMainThread;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    std::mutex mutex;
    std::vector<std::thread> workers;
};

}  // namespace sf
