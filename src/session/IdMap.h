// An id map: integer ids (items, missions) to integer values (levels, counters,
// day starts in seconds), kept in the order keys were first added, with the text
// form the profile stores. Small by nature, so lookups are a linear scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

class IdMap {
public:
    using Entry = std::pair<std::int32_t, std::int64_t>;

    // Reads pairs "key:value" joined by ","; the empty text is the empty map. A piece
    // that is not two decimal numbers, or repeats a key, is skipped with a logged error.
    static IdMap Parse(std::string_view text);
    std::string ToText() const;

    bool Contains(std::int32_t key) const;
    std::optional<std::int64_t> Find(std::int32_t key) const;
    // Updates in place when the key exists, else appends it.
    void Set(std::int32_t key, std::int64_t value);
    bool Remove(std::int32_t key);
    void Clear() { entries.clear(); }

    std::size_t Size() const { return entries.size(); }
    bool IsEmpty() const { return entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries.end(); }

    bool operator==(const IdMap&) const = default;

private:
    std::vector<Entry> entries;
};

}  // namespace sf
