// Who may read and write which node, read from the rules file. The file is JSON:
// {"rules": {...}} where each level names a key or a "$variable" matching any key,
// and a level may hold:
//   ".read" / ".write"  an expression: alternatives joined by "||" of conditions
//                       joined by "&&", each true, false, auth (any known device),
//                       absent (this node does not exist yet), claim (the request
//                       carries a live claim covering this node's key, see ".claim")
//                       $variable (the device's user is the key that variable
//                       matched), delete (the write removes the node) or
//                       exists:a/$x/b (that node, with the matched keys put in,
//                       is there); JSON true/false also work.
//   ".indexOn"          child names (or ".value") to keep the children ordered by
//   ".token"            "$variable": creating this node hands the device a token for that user
//   ".lookup"           a child that anyone may query with equalTo (the account lookup)
//   ".sender"           a child every written value must hold the writer's user id in
//   ".counter"          true: a write must raise the number by exactly one
//   ".claim"            the path of a counter ("LastUserId"): the key here is covered by a
//                       claim on that counter's value v when it reads v * 100 + 0..99
//   ".initial"          the value a node takes at start when it is absent (no variables on its path)
// The nearest level at or above a node that says ".read" (".write") decides;
// nothing said means refused. Below a node that may be read, a level whose own
// ".read" refuses is left out of the answer. The operator passes every rule.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloudd/core/JsonTree.h"

namespace sf::cloudd {

// What one raise of a counter hands its writer: the right to create one node keyed
// value * 100 + 0..99 at a level whose ".claim" names that counter.
struct Claim {
    std::string counter;  // the counter's path text
    int64_t value = 0;    // the counter value before the raise
};

// Keys covered by one counter value: a user id is the value * 100 + 0..99.
inline constexpr int64_t kKeysPerCounterValue = 100;

struct Requester {
    std::optional<std::string> userId;  // set when the request carried a known token
    bool isOperator = false;
    std::optional<Claim> claim;  // set on writes that carried a live claim
};

using IsAbsentFunction = std::function<bool(const NodePath&)>;

class AccessRules {
public:
    struct Level;

    // The rule levels along one path and the keys their variables matched.
    struct Match {
        std::vector<const Level*> levels;  // levels[d] rules the prefix of depth d; nullptr past the rules
        std::map<std::string, std::string> variables;
        const Level* At(size_t depth) const { return depth < levels.size() ? levels[depth] : nullptr; }
    };

    // Nothing, with error set, when the text is not a rules file.
    static std::optional<AccessRules> Parse(const std::string& text, std::string& error);
    // Nothing, with a logged error, when the file cannot be read or parsed.
    static std::optional<AccessRules> Load(const std::string& file);

    Match MatchPath(const NodePath& path) const;
    bool CanRead(const NodePath& path, const Requester& requester) const;
    // isRemoval: the write removes the node (a DELETE, or null in a PATCH).
    bool CanWrite(const NodePath& path, const Requester& requester, const IsAbsentFunction& isAbsent,
                  bool isRemoval = false) const;
    // Removes the parts of value (the answer for path) the requester may not see; objects
    // left empty below value vanish, as they would from the tree.
    void Redact(const NodePath& path, Json& value, const Requester& requester) const;
    // Whether the child `key` of the node at path still exists once Redact has run over it:
    // false when it is hidden itself or holds hidden parts only. Nothing (no test needed)
    // when no level below path hides anything from the requester.
    std::optional<ChildFilter> VisibleChildFilter(const NodePath& path, const Requester& requester) const;
    // True when a level below location/<any child>/orderChild may hide that child from
    // the requester: ordering by it would let bounds tell its value.
    bool IsChildHidden(const NodePath& location, const NodePath& orderChild,
                       const Requester& requester) const;
    // True when redaction may change an ordering value at location/<any child>/orderChild
    // (an object there could lose hidden members), so the query must run on a redacted copy.
    bool MayRedactOrderingValue(const NodePath& location, const NodePath& orderChild) const;

    std::string TokenVariableAt(const Match& match, size_t depth) const;
    std::string LookupChildAt(const NodePath& path) const;
    std::string SenderChildAt(const Match& match, size_t depth) const;
    bool IsCounterAt(const Match& match, size_t depth) const;
    // The counter path a level's ".claim" names; empty without one.
    std::string ClaimCounterAt(const Match& match, size_t depth) const;
    // True when the level says ".token" or ".sender": such a node is only ever created whole.
    bool IsCreatedWholeAt(const Match& match, size_t depth) const;

    std::vector<IndexPattern> IndexPatterns() const;
    std::vector<std::pair<NodePath, Json>> InitialValues() const;
    // True when some level below path has its own ".read", so answers may need Redact.
    bool MayHideBelow(const NodePath& path) const;

private:
    std::shared_ptr<const Level> root;
};

}  // namespace sf::cloudd
