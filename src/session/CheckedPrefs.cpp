// Stored format of one logical key K (all in the underlying preference store):
//   K                      the value, as an integer or a text entry
//   K "_encryption_check"  text: MD5 (32 lower-case hex digits) of the UTF-8 text
//                          typeWord "_" privateText "_" mixIns[i] "_" valueText,
//                          typeWord "int" or "string", valueText the invariant
//                          decimal form of an integer or the text itself
//   K "_used_key"          integer i, 0 to 3, drawn afresh on every write
// privateText is the device identifier followed by the deployment's fixed text.
#include "session/CheckedPrefs.h"

#include <charconv>
#include <utility>

#include "base/Log.h"
#include "platform/prefs/Md5.h"

namespace sf {
namespace {

constexpr std::string_view kCheckSuffix = "_encryption_check";
constexpr std::string_view kIndexSuffix = "_used_key";

std::string DecimalText(std::int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Suffixed(std::string_view key, std::string_view suffix) {
    std::string text(key);
    text += suffix;
    return text;
}

}  // namespace

CheckedPrefs::CheckedPrefs(PreferenceStore& store, std::string_view deviceId,
                           std::optional<PreferenceSecrets> secrets, std::uint32_t seed)
    : store(store), secrets(std::move(secrets)), random(seed) {
    if (this->secrets && !PreferenceSecrets::IsWellFormed(*this->secrets)) this->secrets.reset();
    if (!this->secrets) {
        LogError("Checked preference store has no valid deployment secrets; stored values read as defaults");
        return;
    }
    if (deviceId.empty()) LogWarning("Checked preference store: the device identifier is empty");
    privateText = std::string(deviceId) + this->secrets->fixedText;
}

std::string CheckedPrefs::ComputeCheckValue(std::string_view typeWord, std::string_view privateText,
                                            std::string_view mixIn, std::string_view valueText) {
    std::string text;
    text.reserve(typeWord.size() + privateText.size() + mixIn.size() + valueText.size() + 3);
    text.append(typeWord)
        .append("_")
        .append(privateText)
        .append("_")
        .append(mixIn)
        .append("_")
        .append(valueText);
    return ComputeMd5Hex(text);
}

bool CheckedPrefs::AppendTriple(std::vector<PreferenceWrite>& batch, std::string_view key,
                                PreferenceValue value, std::string_view typeWord,
                                std::string_view valueText) {
    if (!secrets) {
        LogError("Checked preference store: write of \"" + std::string(key) +
                 "\" refused, no deployment secrets");
        return false;
    }
    const int index = std::uniform_int_distribution<int>(0, 3)(random);
    const std::string check = ComputeCheckValue(typeWord, privateText, secrets->mixIns[index], valueText);
    if (check.empty()) {
        LogError("Checked preference store: write of \"" + std::string(key) + "\" refused, no check value");
        return false;
    }
    batch.push_back({std::string(key), std::move(value)});
    batch.push_back({Suffixed(key, kCheckSuffix), check});
    batch.push_back({Suffixed(key, kIndexSuffix), static_cast<std::int32_t>(index)});
    return true;
}

bool CheckedPrefs::Write(std::string_view key, PreferenceValue value, std::string_view typeWord,
                         std::string_view valueText) {
    // One batch: a process killed mid-write must leave the old triple or the new one,
    // never a value without its matching check (which would read as the default).
    std::vector<PreferenceWrite> batch;
    if (!AppendTriple(batch, key, std::move(value), typeWord, valueText)) return false;
    return store.ApplyWrites(batch);
}

bool CheckedPrefs::SetValues(const std::vector<CheckedWrite>& writes) {
    std::vector<PreferenceWrite> batch;
    for (const CheckedWrite& write : writes) {
        const bool isInt = std::holds_alternative<std::int32_t>(write.value);
        const std::string valueText =
            isInt ? DecimalText(std::get<std::int32_t>(write.value)) : std::get<std::string>(write.value);
        if (!AppendTriple(batch, write.key, write.value, isInt ? "int" : "string", valueText)) return false;
    }
    return store.ApplyWrites(batch);
}

bool CheckedPrefs::IsCheckValid(std::string_view key, std::string_view typeWord,
                                std::string_view valueText) const {
    if (!secrets) return false;
    const std::int32_t index = store.GetInt(Suffixed(key, kIndexSuffix)).value_or(0);
    if (index < 0 || index > 3) return false;
    const std::string expected = ComputeCheckValue(typeWord, privateText, secrets->mixIns[index], valueText);
    const std::string stored = store.GetString(Suffixed(key, kCheckSuffix)).value_or("");
    return !expected.empty() && expected == stored;
}

bool CheckedPrefs::SetInt(std::string_view key, std::int32_t value) {
    return Write(key, value, "int", DecimalText(value));
}

bool CheckedPrefs::SetString(std::string_view key, std::string_view value) {
    return Write(key, std::string(value), "string", value);
}

std::int32_t CheckedPrefs::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const std::int32_t value = store.GetInt(key).value_or(0);
    return IsCheckValid(key, "int", DecimalText(value)) ? value : defaultValue;
}

std::string CheckedPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string value = store.GetString(key).value_or("");
    return IsCheckValid(key, "string", value) ? value : std::string(defaultValue);
}

bool CheckedPrefs::DeleteAll() { return store.DeleteAll(); }

}  // namespace sf
