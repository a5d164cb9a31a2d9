/*
 * Turns the JSON rules text into a tree of levels and answers access questions by following a node
 * path down that tree. Parse builds the tree, which copies of AccessRules then share read-only,
 * and MatchPath records the level and the captured variables along a path for the other queries to
 * use. CanRead and CanWrite search that Match from its deepest level upward and hand the first
 * rule found to Evaluate. Redact, VisibleChildFilter and the ordering checks look below the node
 * instead, guided by hasReadBelow. A Match holds plain pointers into the tree, so it must not
 * outlive the rules it came from.
 */
#include "cloudd/core/AccessRules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/Log.h"

namespace sf::cloudd {

namespace {

// One condition list joined by "&&"; a rule is any of them.
using Conjunction = std::vector<std::string>;
using Expression = std::vector<Conjunction>;

// Strips spaces and tabs only, so a line break inside a rule stays in its condition and makes it
// unknown. Blank text gives an empty string.
std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Always returns at least one part and keeps empty ones: "auth||" gives "auth" and "", and
// ParseExpression then refuses the empty condition instead of ignoring it.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t found = text.find(separator, start);
        // Without a further separator, npos is passed on as the length, which takes the rest of
        // the text as the last part.
        parts.push_back(Trim(text.substr(start, found == std::string_view::npos ? found : found - start)));
        if (found == std::string_view::npos) return parts;
        start = found + separator.size();
    }
}

constexpr std::string_view kExistsPrefix = "exists:";

// The segments of an "exists:" condition: keys, or "$variable" for a matched key.
std::vector<std::string> ExistsSegments(const std::string& condition) {
    return Split(std::string_view(condition).substr(kExistsPrefix.size()), "/");
}

// Checks each segment while the rules are parsed, so IsPresent can split the same text again
// without validating it. A segment is either a plain key or "$" followed by a name that is itself
// a valid key.
bool IsExistsCondition(const std::string& condition) {
    if (condition.rfind(kExistsPrefix, 0) != 0) return false;
    const std::vector<std::string> segments = ExistsSegments(condition);
    return std::all_of(segments.begin(), segments.end(), [](const std::string& segment) {
        return (segment.size() > 1 && segment[0] == '$' && IsValidKey(segment.substr(1))) || IsValidKey(segment);
    });
}

// Splitting on "||" before "&&" makes "&&" bind tighter: "auth && $u || true" becomes {{auth, $u},
// {true}}. There are no parentheses. Unknown words are refused here because Evaluate takes
// whatever it does not recognise to be a "$variable"; a new condition has to be added in both
// places.
std::optional<Expression> ParseExpression(const Json& value, std::string& error) {
    if (value.is_boolean()) return Expression{{value.get<bool>() ? "true" : "false"}};
    if (!value.is_string()) {
        error = "a rule must be a boolean or a text";
        return std::nullopt;
    }
    Expression expression;
    for (const std::string& alternative : Split(value.get_ref<const std::string&>(), "||")) {
        Conjunction conditions = Split(alternative, "&&");
        for (const std::string& condition : conditions) {
            const bool isKnown = condition == "true" || condition == "false" || condition == "auth" ||
                                 condition == "absent" || condition == "claim" || condition == "delete" ||
                                 (condition.size() > 1 && condition[0] == '$') || IsExistsCondition(condition);
            if (!isKnown) {
                error = "unknown rule condition \"" + condition + "\"";
                return std::nullopt;
            }
        }
        expression.push_back(std::move(conditions));
    }
    return expression;
}

}  // namespace

// One step of the rules tree: what is said about the nodes there, plus the levels for their
// children. It owns its whole subtree, through the map for named keys and the pointer for the
// "$variable" child.
struct AccessRules::Level {
    // Unset means that nothing is said here and a level above decides, which differs from an
    // expression that is "false" and refuses.
    std::optional<Expression> read, write;
    // An empty path stands for ".value", ordering by the child's own value.
    std::vector<NodePath> indexOn;
    std::string tokenVariable, lookupChild, senderChild, claimCounter;
    bool isCounter = false;
    std::optional<Json> initial;
    std::map<std::string, Level> children;
    std::string wildcardName;
    std::unique_ptr<Level> wildcard;
    // Derived at the end of ParseLevel: some level strictly below this one has its own ".read".
    // This level's own ".read" does not count.
    bool hasReadBelow = false;

    // A named child wins over the wildcard, and the two are never merged: rules under "$id" do not
    // apply to a key that is also listed by name. Callers compare the result with wildcard.get()
    // to learn whether a variable has to be bound.
    const Level* ChildFor(const std::string& key) const {
        const auto found = children.find(key);
        if (found != children.end()) return &found->second;
        return wildcard.get();
    }
};

namespace {

using Level = AccessRules::Level;

// Fills level recursively. On failure the level is left partly filled, which does no harm because
// Parse then drops the whole tree.
bool ParseLevel(const Json& object, Level& level, std::string& error) {
    if (!object.is_object()) {
        error = "every rule level must be an object";
        return false;
    }
    for (const auto& [key, value] : object.items()) {
        if (key == ".read" || key == ".write") {
            std::optional<Expression> expression = ParseExpression(value, error);
            if (!expression) return false;
            (key == ".read" ? level.read : level.write) = std::move(expression);
        } else if (key == ".indexOn") {
            // A single name is wrapped into a list of one, so both spellings take the same loop.
            const Json names = value.is_array() ? value : Json::array({value});
            for (const Json& name : names) {
                if (!name.is_string()) {
                    error = ".indexOn takes child names";
                    return false;
                }
                // Stored as an empty path. Names that parse to the root are refused below, so an
                // empty path in indexOn can only come from ".value".
                if (name == ".value") {
                    level.indexOn.emplace_back();
                    continue;
                }
                std::optional<NodePath> child = NodePath::Parse(name.get<std::string>(), error);
                if (!child || child->IsRoot()) return false;
                level.indexOn.push_back(std::move(*child));
            }
        } else if (key == ".token" || key == ".lookup" || key == ".sender" || key == ".claim") {
            if (!value.is_string()) {
                error = key + " takes a text";
                return false;
            }
            (key == ".token"    ? level.tokenVariable
             : key == ".lookup" ? level.lookupChild
             : key == ".sender" ? level.senderChild
                                : level.claimCounter) = value.get<std::string>();
        } else if (key == ".counter") {
            level.isCounter = value.is_boolean() && value.get<bool>();
        } else if (key == ".initial") {
            level.initial = value;
        } else if (!key.empty() && key[0] == '$') {
            // The name is kept without its "$", the form in which MatchPath binds it and in which
            // Evaluate and IsPresent look it up.
            level.wildcardName = key.substr(1);
            level.wildcard = std::make_unique<Level>();
            if (!ParseLevel(value, *level.wildcard, error)) return false;
        } else if (IsValidKey(key)) {
            if (!ParseLevel(value, level.children[key], error)) return false;
        } else {
            error = "unknown rule entry \"" + key + "\"";
            return false;
        }
    }
    // Has to run after the loop, when the children have their own flags. With a single ".read" at
    // users/$u/mail, the flag is set on $u, users and the root, but not on mail itself.
    for (const auto& [key, child] : level.children) level.hasReadBelow |= child.read || child.hasReadBelow;
    if (level.wildcard) level.hasReadBelow |= level.wildcard->read || level.wildcard->hasReadBelow;
    return true;
}

// The canonical decimal a key reads as ("120", not "0120" or "+120"), if any.
std::optional<int64_t> ParseCanonicalCount(const std::string& key) {
    // At most 18 digits keeps the value below 10^18, so the sum cannot overflow int64_t. Refusing
    // a leading zero gives each number one spelling, while "0" alone still passes.
    if (key.empty() || key.size() > 18 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    int64_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Tells whether the requester's claim covers the key matched at depth. Both the counter's name and
// the value must agree, and depth 0 is refused because the root has no key to read.
bool IsClaimed(const AccessRules::Match& match, size_t depth, const Requester& requester,
               const NodePath& path) {
    const Level* level = match.At(depth);
    if (level == nullptr || level->claimCounter.empty() || !requester.claim || depth == 0) return false;
    if (requester.claim->counter != level->claimCounter) return false;
    const std::optional<int64_t> key = ParseCanonicalCount(path.Segments()[depth - 1]);
    // Integer division finds the block a key belongs to: key 1234 gives 12, so a claim with value
    // 12 covers 1200 to 1299 and 1300 already needs value 13.
    return key && *key / kKeysPerCounterValue == requester.claim->value;
}

// "exists:friend_requests/$b/$a": the node at that path, its variables taken from the
// match, is there. A variable the match does not know fails the condition.
bool IsPresent(const std::string& condition, const AccessRules::Match& match, const IsAbsentFunction* isAbsent) {
    // Reads pass no lookup function, so an "exists:" condition can never be met in a ".read" rule.
    if (isAbsent == nullptr) return false;
    std::vector<std::string> segments;
    for (const std::string& segment : ExistsSegments(condition)) {
        if (segment.size() > 1 && segment[0] == '$') {
            const auto variable = match.variables.find(segment.substr(1));
            if (variable == match.variables.end()) return false;
            segments.push_back(variable->second);
        } else {
            segments.push_back(segment);
        }
    }
    return !(*isAbsent)(NodePath(std::move(segments)));
}

// True as soon as one alternative has all its conditions met. The depth is that of the level
// holding the rule, which may lie above the end of path, so "absent" and "claim" judge the node at
// that level: writing games/7/name under a rule at games/$g asks whether games/7 is absent.
bool Evaluate(const Expression& expression, const AccessRules::Match& match, size_t depth,
              const Requester& requester, const NodePath& path, const IsAbsentFunction* isAbsent,
              bool isRemoval = false) {
    for (const Conjunction& conditions : expression) {
        bool isMet = true;
        for (const std::string& condition : conditions) {
            if (condition == "true") continue;
            if (condition == "false")
                isMet = false;
            else if (condition == "auth")
                isMet = requester.userId.has_value();
            else if (condition == "absent")
                isMet = isAbsent != nullptr && (*isAbsent)(path.Prefix(depth));
            else if (condition == "claim")
                isMet = IsClaimed(match, depth, requester, path);
            else if (condition == "delete")
                isMet = isRemoval;
            else if (condition.rfind(kExistsPrefix, 0) == 0)
                isMet = IsPresent(condition, match, isAbsent);
            else {
                // Only "$variable" is left here, thanks to the check in ParseExpression. It needs
                // a known user as well as a bound variable, so a request without a user never
                // matches.
                const auto variable = match.variables.find(condition.substr(1));
                isMet = requester.userId && variable != match.variables.end() &&
                        variable->second == *requester.userId;
            }
            if (!isMet) break;
        }
        if (isMet) return true;
    }
    return false;
}

// Deletes in place the members the requester may not read. The node at `at` itself must have been
// judged by the caller, since only the levels below are tested. The match is lent: each wildcard
// binding is set for one member and removed again before the next.
void RedactBelow(const Level& level, Json& value, AccessRules::Match& match, const NodePath& at,
                 const Requester& requester) {
    if (!level.hasReadBelow || !value.is_object()) return;
    for (auto it = value.begin(); it != value.end();) {
        const Level* child = level.ChildFor(it.key());
        // No rule in this branch can hide anything, so the member is kept whole without descending
        // into it.
        if (child == nullptr || (!child->read && !child->hasReadBelow)) {
            ++it;
            continue;
        }
        const NodePath childPath = at.Child(it.key());
        const bool isWildcard = child == level.wildcard.get();
        // Must come before Evaluate and the recursion, as rules at or below this child may name
        // the variable.
        if (isWildcard) match.variables[level.wildcardName] = it.key();
        bool isVisible = true;
        if (child->read)
            isVisible = Evaluate(*child->read, match, childPath.Depth(), requester, childPath, nullptr);
        // Runs before the emptiness test so that hiding can spread upward: if "mail" is the only
        // member of "private" and is hidden, "private" becomes empty and is removed too.
        if (isVisible) RedactBelow(*child, it.value(), match, childPath, requester);
        if (isWildcard) match.variables.erase(level.wildcardName);
        // An object left empty is absent, as the tree itself never holds an empty one.
        if (isVisible && !(it.value().is_object() && it.value().empty()))
            ++it;
        else
            it = value.erase(it);
    }
}

// Whether value (the node at `at`, ruled by level) keeps anything once RedactBelow runs over it.
bool HasVisibleContent(const Level& level, const Json& value, AccessRules::Match& match, const NodePath& at,
                       const Requester& requester) {
    // Answers without copying or changing the value and stops at the first member that stays. It
    // has to follow the same tests as RedactBelow, or a query would count children that redaction
    // then removes.
    if (!level.hasReadBelow || !value.is_object()) return true;
    for (const auto& [key, member] : value.items()) {
        const Level* child = level.ChildFor(key);
        if (child == nullptr || (!child->read && !child->hasReadBelow)) return true;
        const NodePath childPath = at.Child(key);
        const bool isWildcard = child == level.wildcard.get();
        if (isWildcard) match.variables[level.wildcardName] = key;
        const bool isVisible = (!child->read || Evaluate(*child->read, match, childPath.Depth(), requester,
                                                         childPath, nullptr)) &&
                               HasVisibleContent(*child, member, match, childPath, requester);
        if (isWildcard) match.variables.erase(level.wildcardName);
        if (isVisible) return true;
    }
    return false;
}

// Calls visit with every level that rules some child of level (its named children and its wildcard).
template <class Visit>
bool AnyChildLevel(const Level& level, Visit visit) {
    for (const auto& [key, child] : level.children) {
        if (visit(child)) return true;
    }
    return level.wildcard && visit(*level.wildcard);
}

// The location is one shared stack: each push is undone after the recursion, and a pattern copies
// its current state. An ".indexOn" of "score" at boards/$b yields the location {"boards", "$b"}
// with the child "score".
void CollectIndexes(const Level& level, std::vector<std::string>& location,
                    std::vector<IndexPattern>& patterns) {
    for (const NodePath& child : level.indexOn) patterns.push_back({location, child});
    for (const auto& [key, child] : level.children) {
        location.push_back(key);
        CollectIndexes(child, location, patterns);
        location.pop_back();
    }
    if (level.wildcard) {
        location.push_back("$" + level.wildcardName);
        CollectIndexes(*level.wildcard, location, patterns);
        location.pop_back();
    }
}

// Follows named children only, because a wildcard level has no concrete path to store a value at.
// A parent's value is listed before those of its descendants.
void CollectInitialValues(const Level& level, const NodePath& at,
                          std::vector<std::pair<NodePath, Json>>& values) {
    if (level.initial) values.emplace_back(at, *level.initial);
    for (const auto& [key, child] : level.children) CollectInitialValues(child, at.Child(key), values);
}

}  // namespace

std::optional<AccessRules> AccessRules::Parse(const std::string& text, std::string& error) {
    // Exceptions are switched off, so malformed text gives a discarded value, which is not an
    // object and ends in the same error as a wrong shape.
    const Json document = Json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("rules")) {
        error = "the rules file must be a JSON object with \"rules\"";
        return std::nullopt;
    }
    auto level = std::make_shared<Level>();
    if (!ParseLevel(document["rules"], *level, error)) return std::nullopt;
    AccessRules rules;
    // Stored as a pointer to const: copies of the rules share one tree that no longer changes.
    rules.root = std::move(level);
    return rules;
}

std::optional<AccessRules> AccessRules::Load(const std::string& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        LogError("cloudd: cannot read rules file " + file);
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file inserts no characters and only sets the fail state of text; its string is then
    // empty and Parse refuses it.
    text << stream.rdbuf();
    std::string error;
    std::optional<AccessRules> rules = Parse(text.str(), error);
    if (!rules) LogError("cloudd: rules file " + file + ": " + error);
    return rules;
}

// Gives one entry more than the path has keys, levels[0] being the root. Once a key has no rule
// level, the entries after it are null too. Default-constructed rules have no root, so every entry
// is null and only the operator is let through.
AccessRules::Match AccessRules::MatchPath(const NodePath& path) const {
    Match match;
    const Level* level = root.get();
    match.levels.push_back(level);
    for (const std::string& key : path.Segments()) {
        const Level* child = level ? level->ChildFor(key) : nullptr;
        // The test for a null child comes first because a child that was found proves that level
        // is not null either.
        if (child != nullptr && child == level->wildcard.get()) match.variables[level->wildcardName] = key;
        match.levels.push_back(child);
        level = child;
    }
    return match;
}

// The deepest level with a ".read" settles the answer even when it refuses; a permissive level
// above is not asked afterwards. A read of users/7/name with rules only at users/$u is evaluated
// there, at depth 2.
bool AccessRules::CanRead(const NodePath& path, const Requester& requester) const {
    if (requester.isOperator) return true;
    const Match match = MatchPath(path);
    for (size_t depth = match.levels.size(); depth-- > 0;) {
        const Level* level = match.levels[depth];
        if (level && level->read) return Evaluate(*level->read, match, depth, requester, path, nullptr);
    }
    return false;
}

// Searches like CanRead but for ".write", and passes the lookup on, so "absent" and "exists:" can
// be met here. isRemoval is what the "delete" condition tests.
bool AccessRules::CanWrite(const NodePath& path, const Requester& requester, const IsAbsentFunction& isAbsent,
                           bool isRemoval) const {
    if (requester.isOperator) return true;
    const Match match = MatchPath(path);
    for (size_t depth = match.levels.size(); depth-- > 0;) {
        const Level* level = match.levels[depth];
        if (level && level->write)
            return Evaluate(*level->write, match, depth, requester, path, &isAbsent, isRemoval);
    }
    return false;
}

// Covers only what lies below path, so the right to read the node itself has to be settled with
// CanRead.
void AccessRules::Redact(const NodePath& path, Json& value, const Requester& requester) const {
    if (requester.isOperator) return;
    Match match = MatchPath(path);
    const Level* level = match.At(path.Depth());
    // The path runs past the rules, so no level exists there that could hide a part.
    if (level == nullptr) return;
    RedactBelow(*level, value, match, path, requester);
}

std::optional<ChildFilter> AccessRules::VisibleChildFilter(const NodePath& path,
                                                           const Requester& requester) const {
    if (requester.isOperator) return std::nullopt;
    const Match match = MatchPath(path);
    const Level* level = match.At(path.Depth());
    if (level == nullptr || !level->hasReadBelow) return std::nullopt;
    // Path, requester and match are copied into the filter, so it may outlive the arguments. The
    // level pointers still lead into the rules tree, which therefore has to live as long as the
    // filter.
    return [match, level, path, requester](const std::string& key, const Json& child) {
        const Level* childLevel = level->ChildFor(key);
        if (childLevel == nullptr || (!childLevel->read && !childLevel->hasReadBelow)) return true;
        // Each call works on its own copy, as binding the key and descending change the match.
        Match childMatch = match;
        if (childLevel == level->wildcard.get()) childMatch.variables[level->wildcardName] = key;
        const NodePath childPath = path.Child(key);
        if (childLevel->read &&
            !Evaluate(*childLevel->read, childMatch, childPath.Depth(), requester, childPath, nullptr)) {
            return false;
        }
        return HasVisibleContent(*childLevel, child, childMatch, childPath, requester);
    };
}

// No rule is evaluated: a ".read" anywhere along orderChild is enough, whoever asks, apart from
// the operator. For "stats/score" the levels of stats and score are tested, but not that of the
// record. An empty orderChild, meaning ".value", has no step to test and gives false.
bool AccessRules::IsChildHidden(const NodePath& location, const NodePath& orderChild,
                                const Requester& requester) const {
    if (requester.isOperator) return false;
    const Match match = MatchPath(location);
    const Level* level = match.At(location.Depth());
    if (level == nullptr) return false;
    // Any level with its own ".read" on the way answers differently for different
    // records, so ordering by what lies below it is refused for every record.
    return AnyChildLevel(*level, [&orderChild](const Level& child) {
        const Level* at = &child;
        for (const std::string& key : orderChild.Segments()) {
            at = at->ChildFor(key);
            if (at == nullptr) return false;
            if (at->read) return true;
        }
        return false;
    });
}

// Complements IsChildHidden: that one looks at the levels leading to the ordering value, this one
// at those below it. The walk has to finish first, and then the level reached is asked. An empty
// orderChild ends at the record's own level.
bool AccessRules::MayRedactOrderingValue(const NodePath& location, const NodePath& orderChild) const {
    const Match match = MatchPath(location);
    const Level* level = match.At(location.Depth());
    if (level == nullptr) return false;
    return AnyChildLevel(*level, [&orderChild](const Level& child) {
        const Level* at = &child;
        for (const std::string& key : orderChild.Segments()) {
            at = at->ChildFor(key);
            if (at == nullptr) return false;
        }
        return at->hasReadBelow;
    });
}

// Returns the key that the ".token" variable matched: with "$u" at users/$u, the path users/7
// gives "7". The result is empty when there is no usable name or the path did not bind it.
std::string AccessRules::TokenVariableAt(const Match& match, size_t depth) const {
    const Level* level = match.At(depth);
    if (level == nullptr || level->tokenVariable.size() < 2) return "";
    const auto found = match.variables.find(level->tokenVariable.substr(1));
    return found == match.variables.end() ? "" : found->second;
}

std::string AccessRules::LookupChildAt(const NodePath& path) const {
    // The temporary Match is gone after this statement, but the level belongs to the tree held by
    // root and stays valid.
    const Level* level = MatchPath(path).At(path.Depth());
    return level ? level->lookupChild : "";
}

std::string AccessRules::SenderChildAt(const Match& match, size_t depth) const {
    const Level* level = match.At(depth);
    return level ? level->senderChild : "";
}

bool AccessRules::IsCounterAt(const Match& match, size_t depth) const {
    const Level* level = match.At(depth);
    return level != nullptr && level->isCounter;
}

std::string AccessRules::ClaimCounterAt(const Match& match, size_t depth) const {
    const Level* level = match.At(depth);
    return level ? level->claimCounter : "";
}

bool AccessRules::IsCreatedWholeAt(const Match& match, size_t depth) const {
    const Level* level = match.At(depth);
    return level != nullptr && (!level->tokenVariable.empty() || !level->senderChild.empty());
}

bool AccessRules::MayHideBelow(const NodePath& path) const {
    const Match match = MatchPath(path);
    const Level* level = match.At(path.Depth());
    return level != nullptr && level->hasReadBelow;
}

std::vector<IndexPattern> AccessRules::IndexPatterns() const {
    std::vector<IndexPattern> patterns;
    std::vector<std::string> location;
    if (root) CollectIndexes(*root, location, patterns);
    return patterns;
}

std::vector<std::pair<NodePath, Json>> AccessRules::InitialValues() const {
    std::vector<std::pair<NodePath, Json>> values;
    if (root) CollectInitialValues(*root, NodePath(), values);
    return values;
}

}  // namespace sf::cloudd
