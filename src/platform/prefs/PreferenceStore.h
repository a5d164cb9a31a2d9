// The engine's per-application key/value preference store: integer and text
// entries under text keys. Every write either lands whole or not at all; a batch
// given to ApplyWrites lands as one unit, so readers never see half of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sf {

using PreferenceValue = std::variant<std::int32_t, std::string>;

struct PreferenceWrite {
    std::string key;
    PreferenceValue value;
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // Empty when the key is missing or holds the other kind of value.
    virtual std::optional<std::int32_t> GetInt(std::string_view key) const = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;

    // Each returns false (after logging why) when the store could not take the change.
    virtual bool SetInt(std::string_view key, std::int32_t value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool ApplyWrites(const std::vector<PreferenceWrite>& writes) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;
};

}  // namespace sf
