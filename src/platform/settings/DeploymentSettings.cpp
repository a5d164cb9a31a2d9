// File format: one JSON object of settings, keys in lower snake case, e.g.
//   { "preference_private_text": "<18 characters>",
//     "preference_mix_ins": ["<21>", "<21>", "<23>", "<22>"] }
// Later settings (service roots, ids) are added as further keys of the same object.
#include "platform/settings/DeploymentSettings.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "base/Log.h"

namespace sf {

// The data folder is a macro fixed at build time, not something looked up at run time.
std::filesystem::path DeploymentSettings::DefaultPath() {
    return std::filesystem::path(SQUADFALL_DATA_DIR) / "Deploy" / "settings.json";
}

std::optional<DeploymentSettings> DeploymentSettings::LoadFromFile(const std::filesystem::path& path) {
    // Binary mode hands the parser the file's bytes without line-end translation.
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        LogError("Deployment settings " + path.string() + " cannot be opened");
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file inserts nothing, which sets failbit on `text` alone; LoadFromText then gets an
    // empty string and rejects it as invalid JSON.
    text << stream.rdbuf();
    if (stream.bad()) {
        LogError("Deployment settings " + path.string() + " cannot be read");
        return std::nullopt;
    }
    return LoadFromText(text.str(), path.string());
}

std::optional<DeploymentSettings> DeploymentSettings::LoadFromText(std::string_view text, std::string_view origin) {
    // The parser's own message quotes the text it stopped at, which may be a secret.
    nlohmann::json values = nlohmann::json::parse(text, nullptr, false);
    // With exceptions switched off, a syntax error comes back as a discarded value, so it has to
    // be tested for before the value is used.
    if (values.is_discarded()) {
        LogError("Deployment settings " + std::string(origin) + " are not valid JSON");
        return std::nullopt;
    }
    // Find relies on this: looking up a key in a JSON list or number finds nothing, so every
    // setting would be reported as missing instead of the real mistake.
    if (!values.is_object()) {
        LogError("Deployment settings " + std::string(origin) + " must be one JSON object");
        return std::nullopt;
    }
    return DeploymentSettings(std::move(values), std::string(origin));
}

DeploymentSettings::DeploymentSettings(nlohmann::json values, std::string origin)
    : values(std::move(values)), origin(std::move(origin)) {}

// Logs a missing key itself, so the getters return on null without a second message. The pointer
// leads into `values` and is good only while this object lives and is not assigned to or moved
// from.
const nlohmann::json* DeploymentSettings::Find(std::string_view key) const {
    const auto found = values.find(key);
    if (found == values.end()) {
        LogError("Deployment settings " + origin + " lack \"" + std::string(key) + "\"");
        return nullptr;
    }
    return &*found;
}

// Logs nothing, so it suits settings that may be absent. It tests presence only: for {"a": null}
// it returns true, yet GetText("a") logs a type error.
bool DeploymentSettings::HasKey(std::string_view key) const { return values.contains(key); }

std::optional<std::string> DeploymentSettings::GetText(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) {
        LogError("Deployment setting \"" + std::string(key) + "\" in " + origin + " must be a text");
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::int64_t> DeploymentSettings::GetInteger(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    // The JSON type decides, not the numeric value: 5 passes, while 5.0 and "5" are refused.
    if (!value->is_number_integer()) {
        LogError("Deployment setting \"" + std::string(key) + "\" in " + origin + " must be an integer");
        return std::nullopt;
    }
    return value->get<std::int64_t>();
}

std::optional<std::vector<std::string>> DeploymentSettings::GetTextList(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_array()) {
        LogError("Deployment setting \"" + std::string(key) + "\" in " + origin + " must be a list of texts");
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const nlohmann::json& entry : *value) {
        // One entry of another type refuses the whole list, so a caller never works with part of
        // it. An empty list is valid and gives an empty vector, which differs from no result.
        if (!entry.is_string()) {
            LogError("Deployment setting \"" + std::string(key) + "\" in " + origin + " must be a list of texts");
            return std::nullopt;
        }
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

}  // namespace sf
