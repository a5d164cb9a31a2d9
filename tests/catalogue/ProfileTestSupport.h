// Pieces shared by the inventory and progression tests: a store that can be told to
// refuse writes (as a full disk does), and the checked store over it.
#pragma once

#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/CheckedPrefs.h"
#include "session/PreferenceSecrets.h"

namespace sf::test {

class RefusingStore : public PreferenceStore {
public:
    std::optional<std::int32_t> GetInt(std::string_view key) const override { return inner.GetInt(key); }
    std::optional<std::string> GetString(std::string_view key) const override { return inner.GetString(key); }
    bool HasKey(std::string_view key) const override { return inner.HasKey(key); }
    bool SetInt(std::string_view key, std::int32_t value) override {
        return !isRefusing && inner.SetInt(key, value);
    }
    bool SetString(std::string_view key, std::string_view value) override {
        return !isRefusing && inner.SetString(key, value);
    }
    bool ApplyWrites(const std::vector<PreferenceWrite>& writes) override {
        return !isRefusing && inner.ApplyWrites(writes);
    }
    bool DeleteKey(std::string_view key) override { return !isRefusing && inner.DeleteKey(key); }
    bool DeleteAll() override { return !isRefusing && inner.DeleteAll(); }

    bool isRefusing = false;

private:
    MemoryPreferenceStore inner;
};

inline PreferenceSecrets MakeProfileTestSecrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "catalogue-fixed-tx";
    secrets.mixIns = {"cat-mix-zero-aaaaaaaa", "cat-mix-one-bbbbbbbbb", "cat-mix-two-ccccccccccc",
                      "cat-mix-three-dddddddd"};
    return secrets;
}

}  // namespace sf::test
