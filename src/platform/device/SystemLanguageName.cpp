/*
 * Finds a language name by folding locale text to lower case, cutting off encoding and modifier,
 * and looking up the primary code in a fixed table; Chinese goes through its own variant check.
 * ReadSystemLanguage picks the text through the reader it is given, so a caller can supply other
 * variables than the process's own. Text that matches nothing gives "Unknown" rather than an
 * error.
 */
#include "platform/device/SystemLanguageName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace sf {
namespace {

struct LanguageCode {
    std::string_view code;  // ISO 639-1 (and the old "in" for Indonesian)
    std::string_view name;
};

// Codes must be lower case, because they are compared with folded text.
constexpr std::array<LanguageCode, 21> kLanguages = {{
    {"en", "English"},    {"fr", "French"},     {"ja", "Japanese"}, {"ko", "Korean"}, {"vi", "Vietnamese"},
    {"zh", "Chinese"},    {"pt", "Portuguese"}, {"ru", "Russian"},  {"ms", "Malay"},  {"id", "Indonesian"},
    {"in", "Indonesian"}, {"es", "Spanish"},    {"th", "Thai"},     {"de", "German"}, {"it", "Italian"},
    {"nl", "Dutch"},      {"pl", "Polish"},     {"tr", "Turkish"},  {"ar", "Arabic"}, {"uk", "Ukrainian"},
    {"sv", "Swedish"},
}};

std::string Lower(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

std::string ChineseVariant(std::string_view qualifiers) {
    // Qualifiers are the parts after "zh": a script ("hans"), a region ("cn") or both.
    std::string_view rest = qualifiers;
    // The first known part decides and unknown parts are skipped: "hant_cn" gives
    // ChineseTraditional, because "hant" is met before "cn".
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("-_");
        const std::string_view part = rest.substr(0, end);
        if (part == "hans" || part == "cn" || part == "sg" || part == "my") return "ChineseSimplified";
        if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return "ChineseTraditional";
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return "Chinese";
}

// Expects text that is already lower case; an empty locale counts as neutral too.
bool IsNeutralLocale(std::string_view locale) {
    return locale.empty() || locale == "c" || locale == "posix" || locale.starts_with("c.");
}

}  // namespace

std::string SystemLanguageFromLocale(std::string_view locale) {
    const std::string folded = Lower(locale);
    // Drop the encoding and modifier: "sr_rs.utf-8@latin" -> "sr_rs".
    const std::string code = folded.substr(0, folded.find_first_of(".@"));
    if (IsNeutralLocale(code)) return "Unknown";
    const std::size_t split = code.find_first_of("-_");
    const std::string primary = code.substr(0, split);
    if (primary == "zh") {
        // "zh_CN.UTF-8" arrives here as "zh_cn" with split 2, so "cn" is passed on and gives
        // ChineseSimplified.
        return split == std::string::npos ? "Chinese"
                                          : ChineseVariant(std::string_view(code).substr(split + 1));
    }
    const auto found = std::find_if(kLanguages.begin(), kLanguages.end(),
                                    [&](const LanguageCode& language) { return language.code == primary; });
    return found != kLanguages.end() ? std::string(found->name) : "Unknown";
}

std::optional<std::string> ReadProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string ReadSystemLanguage(const EnvironmentReader& environment) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The first non-empty variable wins even when it is neutral: LC_ALL=C hides LANG=fr_FR and
        // the result is "Unknown".
        if (const auto value = environment(name); value && !value->empty()) {
            locale = *value;
            break;
        }
    }
    // GNU gettext lets LANGUAGE override the others, but only when a real locale is set.
    if (!IsNeutralLocale(Lower(locale.substr(0, locale.find_first_of(".@"))))) {
        if (const auto list = environment("LANGUAGE"); list && !list->empty()) {
            const std::string first = list->substr(0, list->find(':'));
            // A list that starts with ':' has an empty first entry and falls back to the locale.
            // Later entries are not tried, so "xx:fr" gives "Unknown".
            if (!first.empty()) return SystemLanguageFromLocale(first);
        }
    }
    return SystemLanguageFromLocale(locale);
}

}  // namespace sf
