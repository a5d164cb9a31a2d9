// A preference store held in memory only, for tests and for runs that must not
// touch the disk. Same contract as the persistent store, gone when destroyed.
#pragma once

#include <map>

#include "platform/prefs/PreferenceStore.h"

namespace sf {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<std::int32_t> GetInt(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    bool HasKey(std::string_view key) const override;

    bool SetInt(std::string_view key, std::int32_t value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool ApplyWrites(const std::vector<PreferenceWrite>& writes) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

private:
    std::map<std::string, PreferenceValue, std::less<>> entries;
};

}  // namespace sf
