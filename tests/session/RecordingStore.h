// An in-memory preference store that remembers which keys were written, so a
// test can tell what a routine stored and what it only read.
#pragma once

#include <set>
#include <string>

#include "platform/prefs/MemoryPreferenceStore.h"

namespace sf::test {

class RecordingStore final : public PreferenceStore {
public:
    std::optional<std::int32_t> GetInt(std::string_view key) const override { return inner.GetInt(key); }
    std::optional<std::string> GetString(std::string_view key) const override { return inner.GetString(key); }
    bool HasKey(std::string_view key) const override { return inner.HasKey(key); }
    bool SetInt(std::string_view key, std::int32_t value) override {
        written.emplace(key);
        return inner.SetInt(key, value);
    }
    bool SetString(std::string_view key, std::string_view value) override {
        written.emplace(key);
        return inner.SetString(key, value);
    }
    bool ApplyWrites(const std::vector<PreferenceWrite>& writes) override {
        for (const PreferenceWrite& write : writes) written.insert(write.key);
        return inner.ApplyWrites(writes);
    }
    bool DeleteKey(std::string_view key) override { return inner.DeleteKey(key); }
    bool DeleteAll() override { return inner.DeleteAll(); }

    // Logical keys written, without the "_encryption_check" and "_used_key" companions.
    std::set<std::string> WrittenKeys() const {
        std::set<std::string> keys;
        for (const std::string& key : written) {
            if (!key.ends_with("_encryption_check") && !key.ends_with("_used_key")) keys.insert(key);
        }
        return keys;
    }
    void ForgetWrites() { written.clear(); }

private:
    MemoryPreferenceStore inner;
    std::set<std::string> written;
};

}  // namespace sf::test
