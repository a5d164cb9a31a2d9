/*
 * Turns two deployment settings into the preference store's secret texts, or into nothing. Read
 * fetches both, checks the number of mix-ins, copies them into a fresh struct and passes it
 * through IsWellFormed, so a caller gets a complete set of the right lengths or an empty result.
 * The first fault found ends the check, so one log line may hide another.
 */
#include "session/PreferenceSecrets.h"

#include <algorithm>

#include "base/Log.h"

namespace sf {
namespace {

// Where char is signed, bytes from 0x80 up are negative and fall below 0x20, so letters outside
// ASCII are refused and the byte counts below equal character counts.
bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7e; }

}  // namespace

bool PreferenceSecrets::IsWellFormed(const PreferenceSecrets& secrets) {
    // The fixed text is letters, digits and punctuation: printable and without spaces.
    const bool fixedTextIsValid =
        secrets.fixedText.size() == kFixedTextLength &&
        std::all_of(secrets.fixedText.begin(), secrets.fixedText.end(),
                    [](char c) { return IsPrintableAscii(c) && c != ' '; });
    if (!fixedTextIsValid) {
        LogError("Deployment setting \"preference_private_text\" must be 18 printable characters without spaces");
        return false;
    }
    for (std::size_t i = 0; i < secrets.mixIns.size(); ++i) {
        const std::string& mixIn = secrets.mixIns[i];
        if (mixIn.size() != kMixInLengths[i] || !std::all_of(mixIn.begin(), mixIn.end(), IsPrintableAscii)) {
            LogError("Deployment setting \"preference_mix_ins\" entry " + std::to_string(i) + " must be " +
                     std::to_string(kMixInLengths[i]) + " printable ASCII characters");
            return false;
        }
    }
    return true;
}

std::optional<PreferenceSecrets> PreferenceSecrets::Read(const DeploymentSettings& settings) {
    const std::optional<std::string> fixedText = settings.GetText("preference_private_text");
    const std::optional<std::vector<std::string>> mixIns = settings.GetTextList("preference_mix_ins");
    if (!fixedText || !mixIns) return std::nullopt;
    // Must come before the copy: its target is an array of four, and a fifth text would be written
    // past the end.
    if (mixIns->size() != kMixInLengths.size()) {
        LogError("Deployment setting \"preference_mix_ins\" must hold exactly 4 texts");
        return std::nullopt;
    }
    PreferenceSecrets secrets;
    secrets.fixedText = *fixedText;
    std::copy(mixIns->begin(), mixIns->end(), secrets.mixIns.begin());
    if (!IsWellFormed(secrets)) return std::nullopt;
    return secrets;
}

}  // namespace sf
