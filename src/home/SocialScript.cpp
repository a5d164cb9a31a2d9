/*
 * Turns one line of script text into an action, a skip or a refusal. The line is split into words,
 * the first word selects a row of a table, and that row gives the kind and how many words may
 * follow. The number words are checked after the count, so those checks can index the words
 * directly. No state is kept between calls: the caller passes the line number that goes into
 * refusals and the action's text.
 */
#include "home/SocialScript.h"

#include <charconv>
#include <sstream>

namespace sf {
namespace {

// Both bounds are inclusive and count the words after the action's own word.
struct ActionShape {
    std::string_view word;
    SocialAction::Kind kind;
    std::size_t fewest, most;
};
constexpr ActionShape kShapes[] = {
    {"name", SocialAction::Kind::Name, 1, 1},     {"find", SocialAction::Kind::Find, 1, 1},
    {"request", SocialAction::Kind::Request, 1, 1}, {"accept", SocialAction::Kind::Accept, 1, 1},
    {"refuse", SocialAction::Kind::Refuse, 1, 1}, {"remove", SocialAction::Kind::Remove, 1, 1},
    {"ask", SocialAction::Kind::Ask, 1, 1},       {"invite", SocialAction::Kind::Invite, 4, 4},
    {"wait", SocialAction::Kind::Wait, 2, 3},     {"limit", SocialAction::Kind::Limit, 1, 1},
    {"quit", SocialAction::Kind::Quit, 0, 0},
};

// The whole text must be one decimal number: "5x" stops before the end, and an empty or
// overflowing text sets an error, so all three give false.
bool IsNumberIn(const std::string& text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= lowest && value <= highest;
}

}  // namespace

SocialLine ParseSocialLine(std::string_view line, int number) {
    std::istringstream stream{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    // The empty test comes first because words[0] needs a word. Leading blanks are already gone,
    // so an indented '#' line is skipped too.
    if (words.empty() || words[0].starts_with('#')) return SocialScriptSkip{};
    const std::string where = "line " + std::to_string(number) + ": ";
    for (const ActionShape& shape : kShapes) {
        if (words[0] != shape.word) continue;
        const std::size_t count = words.size() - 1;
        if (count < shape.fewest || count > shape.most)
            return where + "'" + words[0] + "' takes " + std::to_string(shape.fewest) +
                   (shape.most != shape.fewest ? " to " + std::to_string(shape.most) : "") + " words";
        SocialAction action{shape.kind, {words.begin() + 1, words.end()}, number, {}};
        if (action.kind == SocialAction::Kind::Invite && !IsNumberIn(action.words[3], 1, 3))
            return where + "invite needs a mode from 1 to 3";
        if (action.kind == SocialAction::Kind::Wait) {
            if (!IsNumberIn(action.words[0], 1, 4)) return where + "wait needs a push type from 1 to 4";
            if (action.words.size() == 3 && !IsNumberIn(action.words[2], 1, 600))
                return where + "wait needs from 1 to 600 seconds";
        }
        if (action.kind == SocialAction::Kind::Limit && !IsNumberIn(action.words[0], 1, 600))
            return where + "limit needs from 1 to 600 seconds";
        std::string shown = words[0];
        for (std::size_t i = 1; i < words.size(); ++i) shown += " " + words[i];
        action.text = where + shown;
        return action;
    }
    return where + "unknown action '" + words[0] + "'";
}

}  // namespace sf
