// The real cloudd and the game pointed at it, for tests that run both
// executables: cloudd on a free loopback port with the shipped rules, and a
// game data folder whose deployment settings name that port.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sf::test {

// The command line that runs cloudd over dataFolder on a port it picks itself.
inline std::vector<std::string> CloudOnAFreePort(const std::string& binary,
                                                 const std::filesystem::path& dataFolder) {
    const std::string rules = std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json";
    return {binary, "--port", "0", "--data", dataFolder.string(), "--rules", rules};
}

// Makes gameFolder with a deployment.json: the shipped settings with the cloud on 127.0.0.1:port.
inline void WriteDeploymentForCloud(const std::filesystem::path& gameFolder, const std::string& port) {
    std::filesystem::create_directories(gameFolder);
    std::ifstream shipped(std::string(SQUADFALL_DATA_DIR) + "/Deploy/settings.json");
    nlohmann::json deployment = nlohmann::json::parse(shipped);
    deployment["cloud_database_url"] = "http://127.0.0.1:" + port + "/";
    deployment["server_time_url"] = "http://127.0.0.1:" + port + "/getCurrTime";
    std::ofstream(gameFolder / "deployment.json") << deployment.dump();
}

}  // namespace sf::test
