// The loaded language: one language's terms at a time, looked up by text key.
// `translate` gives the key itself when the language has no term for it. The terms
// are read through a resource loader, by default from the data folder.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/LanguageFile.h"

namespace sf {

class Localize {
public:
    // Resource path (such as "Data/Localize/language_france") to its text, or empty.
    using ResourceLoader = std::function<std::optional<std::string>(const std::string& resourcePath)>;

    static constexpr std::array<std::string_view, 13> langIndex = {
        "english", "english", "france", "japan", "korea", "vietnam", "china",
        "brazil",  "russia",  "malay",  "indo",  "spanish", "thailand"};

    static int languageId();
    static const TermTable& Terms();

    // Replaces the loader; an empty one restores the data-folder loader.
    static void SetResourceLoader(ResourceLoader loader);
    // Reads resource "Data/X" from the data folder file "X.txt".
    static std::optional<std::string> ReadDataFolderResource(const std::string& resourcePath);

    // Sets `languageId`, empties the terms and reads the language's file. Empty when
    // the whole file loaded; otherwise the reason (logged too), with whatever terms
    // were read before the fault kept.
    static std::optional<std::string> loadLanguage(int id);
    static std::string translate(std::string_view key);
};

}  // namespace sf
