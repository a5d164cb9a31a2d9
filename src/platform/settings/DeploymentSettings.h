// The settings of one deployment, fixed for every build of it (service addresses,
// ids, the preference store's secret texts), read once at start from a JSON file.
// Values may be secrets: nothing here ever writes a value to the log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class DeploymentSettings {
public:
    // The local default deployment shipped in the data folder.
    static std::filesystem::path DefaultPath();

    // Empty (after a logged error naming the file, never its content) when the
    // file is missing, unreadable, not JSON or not a JSON object.
    static std::optional<DeploymentSettings> LoadFromFile(const std::filesystem::path& path);
    static std::optional<DeploymentSettings> LoadFromText(std::string_view text, std::string_view origin);

    bool HasKey(std::string_view key) const;
    // Empty, with a logged error naming the key, when it is missing or of another type.
    std::optional<std::string> GetText(std::string_view key) const;
    std::optional<std::int64_t> GetInteger(std::string_view key) const;
    std::optional<std::vector<std::string>> GetTextList(std::string_view key) const;

private:
    DeploymentSettings(nlohmann::json values, std::string origin);

    const nlohmann::json* Find(std::string_view key) const;

    nlohmann::json values;
    std::string origin;
};

}  // namespace sf
