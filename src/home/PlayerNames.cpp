#include "home/PlayerNames.h"

#include "session/TextCase.h"

namespace sf {

// Profanity (English, Vietnamese), two brand names, public figures and political
// terms; "kkk " and "nazi " end in a blank so they match only at a word start.
const std::array<std::string_view, 45> listBadWords = {
    "fuck",   "shit",   "bitch", "cunt",   "dick",      "pussy",     "asshole", "bastard", "whore",
    "slut",   "nigger", "nigga", "faggot", "retard",    "motherf",   "cock",    "wank",    "twat",
    "dit me", "ditme",  "du ma", "dume",   "lon ",      "buoi",      "cac ",    "dcm",     "vcl",
    "dmm",    "clm",    "dit",   "admin",  "moderator", "squadfall", "google",  "hitler",  "stalin",
    "putin",  "trump",  "biden", "obama",  "kimjong",   "isis",      "taliban", "kkk ",    "nazi "};

std::string TrimName(std::string_view name) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
    return std::string(name);
}

bool ContainsBadWord(std::string_view name) {
    const std::string lower = ToLowerText(name);
    for (std::string_view word : listBadWords) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

bool IsNameAccepted(std::string_view name) {
    const std::string trimmed = TrimName(name);
    return trimmed.size() > 2 && !ContainsBadWord(trimmed);
}

}  // namespace sf
