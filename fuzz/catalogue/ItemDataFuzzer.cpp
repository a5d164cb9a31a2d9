// Feeds arbitrary bytes to the item data reader: it must never crash, and every
// record it keeps must satisfy the catalogue's own rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/ItemDataReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sf::ItemCatalogue catalogue = sf::ParseItemInfo(text, "fuzz");
    for (const auto& [key, item] : catalogue.ListItemInfo()) {
        if (key != static_cast<std::int64_t>(item.Id) * 10 + item.Level) std::abort();
        if (item.Level < 1 || item.Level > 9) std::abort();
        if (catalogue.GetItemInfo(item.Id, item.Level) != item) std::abort();
    }
    return 0;
}
