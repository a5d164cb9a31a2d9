#include "session/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace sf {
namespace {

struct LanguageName {
    std::string_view name;  // lower case, no spaces
    std::string_view code;  // ISO 639-1
    int languageId;
};

constexpr std::array<LanguageName, 11> kLanguages = {{
    {"english", "en", 1},
    {"french", "fr", 2},
    {"japanese", "ja", 3},
    {"korean", "ko", 4},
    {"vietnamese", "vi", 5},
    {"chinese", "zh", 6},
    {"portuguese", "pt", 7},
    {"russian", "ru", 8},
    {"indonesian", "id", 10},
    {"spanish", "es", 11},
    {"thai", "th", 12},
}};

constexpr int kEnglish = 1;

}  // namespace

int LanguageIdForSystemLanguage(std::string_view systemLanguage) {
    std::string folded;
    for (const char c : systemLanguage) {
        if (c != ' ') folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const LanguageName& language : kLanguages) {
        if (folded == language.name) return language.languageId;
    }
    // A locale code: language, then optionally "-" or "_" and a script or region, then ".encoding".
    const std::string code = folded.substr(0, folded.find('.'));
    const std::size_t split = code.find_first_of("-_");
    const std::string primary = code.substr(0, split);
    // Every qualified Chinese (zh-CN, zh-Hant, ...) is simplified or traditional: English.
    if (primary == "zh" && split != std::string::npos) return kEnglish;
    // "in" is the older code for Indonesian that some systems still report.
    const std::string_view lookup = primary == "in" ? "id" : std::string_view(primary);
    const auto found = std::find_if(kLanguages.begin(), kLanguages.end(),
                                    [&](const LanguageName& language) { return language.code == lookup; });
    return found != kLanguages.end() ? found->languageId : kEnglish;
}

}  // namespace sf
