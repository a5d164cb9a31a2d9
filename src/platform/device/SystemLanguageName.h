// Turns a POSIX locale ("fr_FR.UTF-8", "pt_BR", "zh_TW", "C") into the engine's
// system language name, the names the start-up language table is written in:
// "English", "French", "Japanese", "Korean", "Vietnamese", "Chinese",
// "ChineseSimplified", "ChineseTraditional", "Portuguese", "Russian", "Malay",
// "Indonesian", "Spanish", "Thai", a few more European ones, or "Unknown".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// Plain "zh" is "Chinese"; zh with a mainland/Singapore region or the Hans
// script is "ChineseSimplified", with Taiwan/Hong Kong/Macao or Hant "ChineseTraditional".
std::string SystemLanguageFromLocale(std::string_view locale);

using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

// The process environment, as getenv sees it.
std::optional<std::string> ReadProcessEnvironment(const char* name);

// The language of messages as the C library would pick it: the first entry of
// LANGUAGE (unless the locale is "C"/"POSIX"), then LC_ALL, LC_MESSAGES, LANG.
std::string ReadSystemLanguage(const EnvironmentReader& environment = ReadProcessEnvironment);

}  // namespace sf
