// One entry of the shared store's change feed: what one group commit of one cloudd
// process changed, in the order its tree applied it, so the other processes apply the
// same to theirs. Stored as JSON text in feed.body:
//   {"s": [["users/12/name", "Ann"], ["users/13", null], ...],   node sets, in order
//    "t": [["<token hash>", "<user id>"], ...],                  tokens minted
//    "c": [["<claim hash>", "<counter path>", value, expiresAt], ...],  claims issued
//    "x": ["<claim hash>", ...]}                                 claims spent
// Every member may be missing. The body is read back from the database, so the reader
// checks it as it would any outside text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloudd/core/CloudStore.h"

namespace sf::cloudd {

struct FeedEntry {
    std::vector<std::pair<NodePath, Json>> sets;
    std::vector<StoredToken> tokens;
    std::vector<StoredClaim> issuedClaims;
    std::vector<std::string> spentClaims;
};

std::string EncodeFeedEntry(const std::vector<const StoredBatch*>& batches);
// Nothing, with error set, for text EncodeFeedEntry could not have written.
std::optional<FeedEntry> DecodeFeedEntry(std::string_view text, std::string& error);

// Whether applying entry could change what batch was checked against: a node one
// changed lies on the path of a node the other changed, or both spend one claim.
bool Overlaps(const FeedEntry& entry, const StoredBatch& batch);
bool Overlaps(const StoredBatch& first, const StoredBatch& second);

}  // namespace sf::cloudd
