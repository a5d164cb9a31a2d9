// Any bytes as a change feed entry read back from the shared database. Nothing may
// crash; an entry that reads must hold only valid paths and stored values, and
// writing it again and reading that gives the same entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cloudd/core/ChangeFeed.h"
#include "cloudd/core/JsonBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<sf::cloudd::FeedEntry> entry = sf::cloudd::DecodeFeedEntry(text, error);
    if (!entry) return 0;
    sf::cloudd::StoredBatch batch;
    for (const auto& [path, value] : entry->sets) {
        if (!sf::cloudd::FitsStoredLimits(path, value, error) || value.is_array()) std::abort();
        batch.changes.push_back({path, value});
    }
    batch.tokens = entry->tokens;
    batch.issuedClaims = entry->issuedClaims;
    batch.spentClaims = entry->spentClaims;
    const std::optional<sf::cloudd::FeedEntry> again =
        sf::cloudd::DecodeFeedEntry(sf::cloudd::EncodeFeedEntry({&batch}), error);
    if (!again || again->sets.size() != entry->sets.size() || again->tokens.size() != entry->tokens.size() ||
        again->issuedClaims.size() != entry->issuedClaims.size() ||
        again->spentClaims != entry->spentClaims) {
        std::abort();
    }
    for (size_t i = 0; i < entry->sets.size(); ++i) {
        if (again->sets[i].first.Text() != entry->sets[i].first.Text() ||
            again->sets[i].second != entry->sets[i].second) {
            std::abort();
        }
    }
    return 0;
}
