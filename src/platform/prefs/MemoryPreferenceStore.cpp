/*
 * Keeps integer and text entries in one ordered map, where a key holds a single value that
 * remembers its kind. Reads look the key up and then ask for the kind they want. No change is
 * refused here, so every write and delete reports success.
 */
#include "platform/prefs/MemoryPreferenceStore.h"

namespace sf {

std::optional<std::int32_t> MemoryPreferenceStore::GetInt(std::string_view key) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    if (const auto* value = std::get_if<std::int32_t>(&found->second)) return *value;
    return std::nullopt;
}

std::optional<std::string> MemoryPreferenceStore::GetString(std::string_view key) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    if (const auto* value = std::get_if<std::string>(&found->second)) return *value;
    return std::nullopt;
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return entries.contains(key); }

bool MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    // Replaces the value along with its kind: after SetInt("coins", 5), a SetString("coins", "x")
    // leaves GetInt empty.
    entries.insert_or_assign(std::string(key), PreferenceValue(value));
    return true;
}

bool MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    entries.insert_or_assign(std::string(key), PreferenceValue(std::string(value)));
    return true;
}

bool MemoryPreferenceStore::ApplyWrites(const std::vector<PreferenceWrite>& writes) {
    // Applied in order, so the last write to a repeated key wins.
    for (const PreferenceWrite& write : writes) entries.insert_or_assign(write.key, write.value);
    return true;
}

bool MemoryPreferenceStore::DeleteKey(std::string_view key) {
    // Deleting a missing key still counts as success.
    const auto found = entries.find(key);
    if (found != entries.end()) entries.erase(found);
    return true;
}

bool MemoryPreferenceStore::DeleteAll() {
    entries.clear();
    return true;
}

}  // namespace sf
