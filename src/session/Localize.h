// The loaded language and the labels that show it. One language's terms are loaded
// at a time (static); `translate` gives the key itself when the language has no term.
// A `Localize` component on a label's object writes the term for its `key` into the
// label when created, each time it becomes active, and when all labels are refreshed.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/ui/Label.h"
#include "session/LanguageFile.h"

namespace sf {

class Localize : public Component {
public:
    // Resource path (such as "Data/Localize/language_france") to its text, or empty.
    using ResourceLoader = std::function<std::optional<std::string>(const std::string& resourcePath)>;

    static constexpr std::array<std::string_view, 13> langIndex = {
        "english", "english", "france", "japan", "korea",   "vietnam", "china",
        "brazil",  "russia",  "malay",  "indo",  "spanish", "thailand"};

    static int languageId();
    static const TermTable& Terms();

    // Replaces the loader; an empty one restores the default, which reads through the
    // running engine's text resources, or from the data folder when no engine runs.
    static void SetResourceLoader(ResourceLoader loader);
    // Reads resource "Data/X" from the data folder file "X.txt".
    static std::optional<std::string> ReadDataFolderResource(const std::string& resourcePath);

    // Sets `languageId`, empties the terms and reads the language's file. Empty when
    // the whole file loaded; otherwise the reason (logged too), with whatever terms
    // were read before the fault kept. An id outside 0 to 12 changes nothing.
    static std::optional<std::string> loadLanguage(int id);
    static std::string translate(std::string_view key);
    // `fillText` on every label component that exists now (after a language change).
    static void FillAllTexts();

    Localize();
    explicit Localize(std::string key);
    ~Localize() override;

    // Writes the term for `key` into `textField` when the language has one; otherwise
    // the label keeps its text.
    void fillText();

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    std::string key;
    Label* textField = nullptr;
};

}  // namespace sf
