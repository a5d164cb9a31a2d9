// Any bytes as the deployment settings file: reading them and the store secrets
// must never crash, and secrets are only ever handed out well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Log.h"
#include "session/PreferenceSecrets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sf::LogSinkHandle quiet([](sf::LogLevel, std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<sf::DeploymentSettings> settings =
        sf::DeploymentSettings::LoadFromText(text, "fuzz input");
    if (!settings) return 0;
    const std::optional<sf::PreferenceSecrets> secrets = sf::PreferenceSecrets::Read(*settings);
    if (secrets && !sf::PreferenceSecrets::IsWellFormed(*secrets)) std::abort();
    settings->GetInteger("cloud_root");
    settings->GetText("cloud_root");
    return 0;
}
