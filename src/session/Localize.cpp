/*
 * Keeps one shared language, with its terms and loader, and writes translations into label
 * components. Loading a language replaces the shared terms but touches no label, so FillAllTexts
 * has to follow for existing labels to change at once. Components enter the list of live labels on
 * construction and leave it on destruction; each looks for its label in Awake and, if there was
 * none, again in Start.
 */
#include "session/Localize.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf {
namespace {

// The running engine's text resources (which know where the game's data is
// installed), else the data folder of this build.
std::optional<std::string> ReadGameResource(const std::string& resourcePath) {
    if (const Engine* engine = Engine::Current()) return engine->resources().LoadText(resourcePath);
    return Localize::ReadDataFolderResource(resourcePath);
}

struct LoadedLanguage {
    int languageId = 0;
    TermTable terms;
    Localize::ResourceLoader loader = ReadGameResource;
};

LoadedLanguage& Loaded() {
    static LoadedLanguage loaded;
    return loaded;
}

// Every label component alive now, in creation order (main thread only).
std::vector<Localize*>& LiveLabels() {
    static std::vector<Localize*> labels;
    return labels;
}

constexpr std::string_view kDataPrefix = "Data/";

}  // namespace

int Localize::languageId() { return Loaded().languageId; }

const TermTable& Localize::Terms() { return Loaded().terms; }

void Localize::SetResourceLoader(ResourceLoader loader) {
    Loaded().loader = loader ? std::move(loader) : ResourceLoader(ReadGameResource);
}

std::optional<std::string> Localize::ReadDataFolderResource(const std::string& resourcePath) {
    std::string_view relative = resourcePath;
    // "Data/Localize/language_france" becomes "Localize/language_france.txt" in the data folder; a
    // path without the prefix is used whole.
    if (relative.starts_with(kDataPrefix)) relative.remove_prefix(kDataPrefix.size());
    const std::string file = std::string(SQUADFALL_DATA_DIR) + "/" + std::string(relative) + ".txt";
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream text;
    // For an empty file this sets the fail bit on `text`, not on `stream`, so the result is an
    // empty string rather than nothing.
    text << stream.rdbuf();
    if (stream.bad()) return std::nullopt;
    return text.str();
}

std::optional<std::string> Localize::loadLanguage(int id) {
    LoadedLanguage& loaded = Loaded();
    if (id < 0 || id >= static_cast<int>(langIndex.size())) {
        const std::string error = "language id " + std::to_string(id) + " is outside 0 to 12";
        LogError("Localize: " + error + "; the loaded language stays");
        return error;
    }
    // From here the previous language is gone: if the file cannot be read, the new id stays with
    // an empty table and `translate` returns keys.
    loaded.languageId = id;
    loaded.terms.clear();
    const std::string resourcePath = "Data/Localize/language_" + std::string(langIndex[id]);
    const std::optional<std::string> text = loaded.loader(resourcePath);
    if (!text) {
        const std::string error = "language file " + resourcePath + " cannot be read";
        LogError("Localize: " + error);
        return error;
    }
    LanguageFile file = ParseLanguageFile(*text);
    // Stored before the error is looked at, so a repeated key loses only the lines from the repeat
    // onwards.
    loaded.terms = std::move(file.terms);
    if (file.error) {
        const std::string error = "language file " + resourcePath + ": " + *file.error;
        LogError("Localize: " + error);
        return error;
    }
    return std::nullopt;
}

std::string Localize::translate(std::string_view key) {
    const TermTable& terms = Loaded().terms;
    const auto found = terms.find(std::string(key));
    // A term with an empty translation counts as found and gives an empty string, not the key.
    return found != terms.end() ? found->second : std::string(key);
}

void Localize::FillAllTexts() {
    // A copy: filling a label may create or destroy others.
    const std::vector<Localize*> labels = LiveLabels();
    for (Localize* label : labels) {
        // An earlier fill may have destroyed this label, so its pointer is only compared until it
        // is found among the live ones.
        if (std::find(LiveLabels().begin(), LiveLabels().end(), label) != LiveLabels().end())
            label->fillText();
    }
}

Localize::Localize() { LiveLabels().push_back(this); }

Localize::Localize(std::string key) : key(std::move(key)) { LiveLabels().push_back(this); }

// Without this, FillAllTexts would call into a destroyed component.
Localize::~Localize() { std::erase(LiveLabels(), this); }

void Localize::fillText() {
    // FillAllTexts can reach a component from its construction on, before Awake has looked for the
    // label.
    if (textField == nullptr) return;
    const TermTable& terms = Loaded().terms;
    const auto found = terms.find(key);
    if (found != terms.end()) textField->SetText(found->second);
}

void Localize::Awake() {
    textField = GetComponent<Label>();
    fillText();
}

void Localize::Start() {
    // A label added to the object after this component is found here, before the first frame.
    if (textField != nullptr) return;
    textField = GetComponent<Label>();
    if (textField == nullptr) {
        LogWarning("Localize: object '" + gameObject().name() + "' has no label for \"" + key + "\"");
        return;
    }
    fillText();
}

// Catches up with a language loaded or a `key` changed since the last fill.
void Localize::OnEnable() { fillText(); }

}  // namespace sf
