// The checked preference store: every value is kept with a check value that ties
// it to this device and the deployment's secret texts, so a value changed outside
// this wrapper, copied from another device or never written reads as the caller's
// default. The three entries of one write land in the underlying store together.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PreferenceStore.h"
#include "session/PreferenceSecrets.h"

namespace sf {

// One value of a batch: an integer or a text under its key.
struct CheckedWrite {
    std::string key;
    PreferenceValue value;
};

class CheckedPrefs {
public:
    // Without secrets every read gives its default and every write is refused (and
    // logged), so values stored under the real secrets are never overwritten.
    CheckedPrefs(PreferenceStore& store, std::string_view deviceId, std::optional<PreferenceSecrets> secrets,
                 std::uint32_t seed = std::random_device{}());

    bool HasSecrets() const { return secrets.has_value(); }

    bool SetInt(std::string_view key, std::int32_t value);
    bool SetString(std::string_view key, std::string_view value);
    // Writes every value with its check in one store batch: all land or none do
    // (a purchase is never paid without the item, nor the item stored unpaid).
    bool SetValues(const std::vector<CheckedWrite>& writes);
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    // Wipes every key of the underlying store (account deletion).
    bool DeleteAll();

    // MD5 of typeWord "_" privateText "_" mixIn "_" valueText, as lower-case hex.
    static std::string ComputeCheckValue(std::string_view typeWord, std::string_view privateText,
                                         std::string_view mixIn, std::string_view valueText);

private:
    bool Write(std::string_view key, PreferenceValue value, std::string_view typeWord,
               std::string_view valueText);
    // Appends the value, its check and its mix-in index; false when no check can be made.
    bool AppendTriple(std::vector<PreferenceWrite>& batch, std::string_view key, PreferenceValue value,
                      std::string_view typeWord, std::string_view valueText);
    bool IsCheckValid(std::string_view key, std::string_view typeWord, std::string_view valueText) const;

    PreferenceStore& store;
    std::optional<PreferenceSecrets> secrets;
    // The device identifier followed by the fixed text, built once.
    std::string privateText;
    std::mt19937 random;
};

}  // namespace sf
