// Everything one run of the game is wired from: the deployment settings, the
// local platform services (device, preferences, HTTP, analytics, ads, remote
// configuration, readiness, leaderboard, social login, notifications), the hub,
// the cloud client and the leaderboard ids. Registers each service for the
// run, unregisters on destruction, and gives the build list that starts with
// the start-up scene. Link the session library before the cloud library.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/engine/Scene.h"

namespace sf {

class DeploymentSettings;
class Engine;

// A deployment settings file in the data folder that replaces the shipped one.
inline constexpr const char* kLocalDeploymentFile = "deployment.json";

struct StartUpServicesOptions {
    std::filesystem::path dataFolder;
    bool isHeadless = true;
    // Empty: "deployment.json" in the data folder when there is one, else the shipped default.
    std::filesystem::path deploymentSettingsFile;
};

class StartUpServices {
public:
    // Nothing (after a logged error) when the deployment settings cannot be used.
    static std::unique_ptr<StartUpServices> Create(Engine& engine, const StartUpServicesOptions& options);
    ~StartUpServices();
    StartUpServices(const StartUpServices&) = delete;
    StartUpServices& operator=(const StartUpServices&) = delete;

    // Scene 0 (start-up) and scene 1 (home).
    std::vector<SceneDefinition> BuildList() const;
    // The settings this run was wired from, for the parts wired beside it (the room service).
    const DeploymentSettings& deployment() const;

    struct Parts;

private:
    explicit StartUpServices(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts;
};

}  // namespace sf
