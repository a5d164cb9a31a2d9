// The deployment's secret texts of the checked preference store: the fixed
// 18-character text and the four mix-in strings (21, 21, 23 and 22 characters).
// They never change between versions, or every stored value would read as its default.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/settings/DeploymentSettings.h"

namespace sf {

struct PreferenceSecrets {
    static constexpr std::size_t kFixedTextLength = 18;
    static constexpr std::array<std::size_t, 4> kMixInLengths = {21, 21, 23, 22};

    std::string fixedText;
    std::array<std::string, 4> mixIns;

    // Reads "preference_private_text" and "preference_mix_ins"; empty, after a logged
    // error naming the setting (never its value), when either is missing or malformed.
    static std::optional<PreferenceSecrets> Read(const DeploymentSettings& settings);
    static bool IsWellFormed(const PreferenceSecrets& secrets);
};

}  // namespace sf
