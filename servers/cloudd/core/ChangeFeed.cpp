/*
 * Packs stored batches into one JSON text, reads such a text back, and tells whether two sets of
 * changes touch the same data. EncodeFeedEntry and DecodeFeedEntry share the member names "s",
 * "t", "c" and "x" and the order of the fields inside each item, so the two must change together.
 * Decoding returns either a complete FeedEntry or nothing with an error. Both Overlaps functions
 * rest on the same two tests, related paths and shared spent claims.
 */
#include "cloudd/core/ChangeFeed.h"

#include <algorithm>

#include "cloudd/core/JsonBody.h"

namespace sf::cloudd {
namespace {

// Tests both directions because changing a node also changes what its ancestors and descendants
// hold: "a" and "a/b" are related whichever comes first, while "a/b" and "a/c" are not.
bool IsOnPath(const NodePath& first, const NodePath& second) {
    return first.StartsWith(second) || second.StartsWith(first);
}

template <class Paths>
bool AnyOnPath(const Paths& paths, const std::vector<StoredChange>& changes) {
    for (const auto& path : paths) {
        for (const StoredChange& change : changes) {
            if (IsOnPath(path, change.path)) return true;
        }
    }
    return false;
}

// Compares pair by pair, so the lists need no order. An empty list shares nothing.
bool AnyShared(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    return std::any_of(first.begin(), first.end(), [&](const std::string& hash) {
        return std::find(second.begin(), second.end(), hash) != second.end();
    });
}

bool IsTextPair(const Json& item) {
    return item.is_array() && item.size() == 2 && item[0].is_string() && item[1].is_string();
}

}  // namespace

// Merges the batches in the order given, so two changes to one path keep their order in "s". Empty
// lists are left out, and batches holding nothing give an empty object. The pointers must not be
// null.
std::string EncodeFeedEntry(const std::vector<const StoredBatch*>& batches) {
    Json sets = Json::array(), tokens = Json::array(), claims = Json::array(), spent = Json::array();
    for (const StoredBatch* batch : batches) {
        for (const StoredChange& change : batch->changes) sets.push_back(Json::array({change.path.Text(), change.value}));
        for (const StoredToken& token : batch->tokens) tokens.push_back(Json::array({token.hash, token.userId}));
        for (const StoredClaim& claim : batch->issuedClaims)
            claims.push_back(Json::array({claim.hash, claim.counter, claim.value, claim.expiresAt}));
        for (const std::string& hash : batch->spentClaims) spent.push_back(hash);
    }
    Json entry = Json::object();
    if (!sets.empty()) entry["s"] = std::move(sets);
    if (!tokens.empty()) entry["t"] = std::move(tokens);
    if (!claims.empty()) entry["c"] = std::move(claims);
    if (!spent.empty()) entry["x"] = std::move(spent);
    return DumpJson(entry);
}

std::optional<FeedEntry> DecodeFeedEntry(std::string_view text, std::string& error) {
    const std::optional<Json> parsed = ParseJson(text, error);
    if (!parsed) return std::nullopt;
    if (!parsed->is_object()) {
        error = "a feed entry is a JSON object";
        return std::nullopt;
    }
    // Returns null both for a missing member and for one that is not a list. The loop below
    // refuses the second case, so from there on null simply means absent. Members with other names
    // are ignored.
    const auto member = [&](const char* name) -> const Json* {
        const auto found = parsed->find(name);
        if (found == parsed->end()) return nullptr;
        return found->is_array() ? &*found : nullptr;
    };
    for (const char* name : {"s", "t", "c", "x"}) {
        if (parsed->contains(name) && member(name) == nullptr) {
            error = std::string("feed member \"") + name + "\" is not a list";
            return std::nullopt;
        }
    }
    FeedEntry entry;
    if (const Json* sets = member("s")) {
        for (const Json& item : *sets) {
            if (!item.is_array() || item.size() != 2 || !item[0].is_string()) {
                error = "a feed set is [path, value]";
                return std::nullopt;
            }
            std::optional<NodePath> path = NodePath::Parse(item[0].get_ref<const std::string&>(), error);
            if (!path) return std::nullopt;
            // A copy is needed because parsed is const, while this value is moved into the entry.
            Json value = item[1];
            // The value is normalized before its limits are checked. The list test sets no message
            // of its own, which is why a still empty error is filled in below.
            if (value.is_array() || !NormalizeValue(value, error) || !FitsStoredLimits(*path, value, error)) {
                if (error.empty()) error = "a feed value holds a list";
                return std::nullopt;
            }
            entry.sets.emplace_back(std::move(*path), std::move(value));
        }
    }
    if (const Json* tokens = member("t")) {
        for (const Json& item : *tokens) {
            if (!IsTextPair(item)) {
                error = "a feed token is [hash, user id]";
                return std::nullopt;
            }
            entry.tokens.push_back({item[0].get<std::string>(), item[1].get<std::string>()});
        }
    }
    if (const Json* claims = member("c")) {
        for (const Json& item : *claims) {
            // Both numbers must be JSON integers; one written as 5.0 is a floating-point value to
            // the library and is refused.
            if (!item.is_array() || item.size() != 4 || !item[0].is_string() || !item[1].is_string() ||
                !item[2].is_number_integer() || !item[3].is_number_integer()) {
                error = "a feed claim is [hash, counter, value, expiresAt]";
                return std::nullopt;
            }
            entry.issuedClaims.push_back({item[0].get<std::string>(), item[1].get<std::string>(),
                                          item[2].get<int64_t>(), item[3].get<int64_t>()});
        }
    }
    if (const Json* spent = member("x")) {
        for (const Json& item : *spent) {
            if (!item.is_string()) {
                error = "a spent claim is its hash";
                return std::nullopt;
            }
            entry.spentClaims.push_back(item.get<std::string>());
        }
    }
    return entry;
}

// Tokens and issued claims do not count as overlap. Two sides that spend the same claim do, even
// when their paths are unrelated.
bool Overlaps(const FeedEntry& entry, const StoredBatch& batch) {
    std::vector<NodePath> paths;
    paths.reserve(entry.sets.size());
    for (const auto& [path, value] : entry.sets) paths.push_back(path);
    return AnyOnPath(paths, batch.changes) || AnyShared(entry.spentClaims, batch.spentClaims);
}

// Applies the same rule to two batches and gives the same answer whichever comes first.
bool Overlaps(const StoredBatch& first, const StoredBatch& second) {
    std::vector<NodePath> paths;
    for (const StoredChange& change : first.changes) paths.push_back(change.path);
    return AnyOnPath(paths, second.changes) || AnyShared(first.spentClaims, second.spentClaims);
}

}  // namespace sf::cloudd
