// The game pointed at a real cloudd (CloudServerProcess), for tests that run
// both executables: a game data folder whose deployment settings name its port.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace sf::test {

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
