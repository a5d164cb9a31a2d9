// Maps the device's system language to the language index the game starts in.
// Accepts engine language names ("French", "ChineseSimplified") and locale codes
// ("fr", "pt-BR", "zh_TW", "en_US.UTF-8"); anything unknown is English (1).
#pragma once

#include <string_view>

namespace sf {

// Malay (9) and 0 are never chosen; Chinese Simplified and Traditional give English,
// only plain Chinese ("Chinese", "zh") gives 6.
int LanguageIdForSystemLanguage(std::string_view systemLanguage);

}  // namespace sf
