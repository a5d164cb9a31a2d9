// The caption lint over the match, mission and home screens: every label of their
// object files shows a text the player can read in each of the twelve languages
// (a Localize key all twelve files translate), or a text no language changes
// (numbers, symbols, placeholders, the language picker's own names), or nothing;
// and every key the match, offline and home code asks Localize for is in all twelve.
// A failure names the file and the JSON path of the label, or the source file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "TemporaryFolder.h"
#include "session/LanguageFile.h"
#include "session/Localize.h"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// The daily panels are translated apart; widen this list when their captions are keys.
const std::vector<std::string> kCaptionFolders = {"UI/Match", "UI/Missions", "UI/Home", "UI/Daily", "UI/Offline"};
const std::vector<std::string> kCodeFolders = {"match", "offline", "home"};

// Each language as it calls itself, shown alike whatever the player's language.
const std::set<std::string> kLanguageNames = {"English",   "Français", "日本語",        "한국어",
                                              "Tiếng Việt", "中文",     "Português",     "Русский",
                                              "Bahasa Melayu", "Bahasa Indonesia", "Español", "ภาษาไทย"};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The language name (as in "language_japan") to its terms, for the twelve files.
std::map<std::string, TermTable> LanguageTerms() {
    std::map<std::string, TermTable> languages;
    for (std::size_t id = 1; id < Localize::langIndex.size(); ++id) {
        const std::string name(Localize::langIndex[id]);
        const fs::path path = fs::path(SQUADFALL_DATA_DIR) / "Localize" / ("language_" + name + ".txt");
        LanguageFile file = ParseLanguageFile(ReadText(path));
        EXPECT_FALSE(file.error) << path << ": " << file.error.value_or("");
        languages[name] = std::move(file.terms);
    }
    return languages;
}

// The languages whose file has no (or an empty) term for `key`, as "japan, thailand".
std::string MissingIn(const std::map<std::string, TermTable>& languages, const std::string& key) {
    std::string missing;
    for (const auto& [name, terms] : languages) {
        const auto found = terms.find(key);
        if (found != terms.end() && !found->second.empty()) continue;
        missing += (missing.empty() ? "" : ", ") + name;
    }
    return missing;
}

// UTF-8 to code points; a stray byte stands for itself.
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
        std::size_t at = i + 1;
        for (int k = 0; k < extra && at < text.size(); ++k, ++at)
            point = (point << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
        points.push_back(point);
        i = at;
    }
    return points;
}

bool IsLetter(char32_t point) {
    if (point < 0x80) return (point | 0x20) >= 'a' && (point | 0x20) <= 'z';
    if (point < 0xC0 || point == 0xD7 || point == 0xF7) return false;  // Latin-1 signs, × and ÷
    if (point >= 0x2000 && point <= 0x2BFF) return false;              // punctuation, arrows, shapes
    return point < 0xE000 || point > 0xF8FF;                           // private-use icons are symbols
}

// True when some language would write the text otherwise: two letters in a row once
// placeholders ("{0}") and rich-text tags ("<color=#fff>") are left out. "x2", "+15",
// "00:30", "X" and "{0}/{1}" read the same everywhere.
bool IsLanguageText(const std::string& text) {
    static const std::regex kNotWords(R"re(\{\d+\}|<[^>]*>)re");
    int run = 0;
    for (const char32_t point : CodePoints(std::regex_replace(text, kNotWords, " "))) {
        run = IsLetter(point) ? run + 1 : 0;
        if (run >= 2) return true;
    }
    return false;
}

// Every caption fault of one object file, as "file: /json/path: reason".
void LintObject(const nlohmann::json& object, const std::string& path, const std::string& file,
                const std::map<std::string, TermTable>& languages, std::vector<std::string>& faults) {
    if (!object.is_object()) return;
    const nlohmann::json components = object.value("components", nlohmann::json::array());
    std::optional<std::size_t> label;
    const nlohmann::json* localize = nullptr;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string type = components[i].value("type", "");
        if (type == "Label" && !label) label = i;
        if (type == "Localize") localize = &components[i];
    }
    if (localize) {
        const std::string key = localize->value("key", "");
        const std::string missing = key.empty() ? "every language" : MissingIn(languages, key);
        if (!missing.empty())
            faults.push_back(file + ": " + path + "/components/" + std::to_string(localize - &components[0]) +
                             "/key: \"" + key + "\" has no term in " + missing);
    } else if (label) {
        const nlohmann::json& text = components[*label].value("text", nlohmann::json(""));
        const std::string shown = text.is_string() ? text.get<std::string>() : text.dump();
        if (IsLanguageText(shown) && !kLanguageNames.contains(shown))
            faults.push_back(file + ": " + path + "/components/" + std::to_string(*label) + "/text: \"" + shown +
                             "\" is shown untranslated; give the label a Localize key");
    }
    const nlohmann::json children = object.value("children", nlohmann::json::array());
    for (std::size_t i = 0; i < children.size(); ++i)
        LintObject(children[i], path + "/children/" + std::to_string(i), file, languages, faults);
}

std::vector<std::string> LintCaptionFolder(const fs::path& data, const std::string& folder,
                                           const std::map<std::string, TermTable>& languages) {
    std::vector<std::string> faults;
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(data / folder))
        if (entry.path().extension() == ".json") files.insert(entry.path());
    for (const fs::path& path : files) {
        const std::string file = "data/" + fs::relative(path, data).generic_string();
        const nlohmann::json document = nlohmann::json::parse(ReadText(path), nullptr, false);
        if (document.is_discarded()) {
            faults.push_back(file + ": does not parse");
            continue;
        }
        const nlohmann::json objects = document.value("objects", nlohmann::json::array());
        for (std::size_t i = 0; i < objects.size(); ++i)
            LintObject(objects[i], "/objects/" + std::to_string(i), file, languages, faults);
    }
    return faults;
}

// The keys a source text asks Localize for: a literal (`translate("KEY")`), a named
// constant of a literal (`translate(kGoneKey)` with `kGoneKey = "KEY"`), or the
// literals a function returns (`translate(MapTitle(id))`) when `sources` defines it,
// or each literal of a choice.
std::set<std::string> TranslatedKeys(const std::string& text, const std::string& sources) {
    static const std::regex kCall(R"re(translate\(\s*([^()]*(\([^()]*\))?)\s*\))re");
    static const std::regex kLiteral(R"re(^"([^"\\]*)"$)re");
    static const std::regex kAnyLiteral(R"re("([^"\\]*)")re");
    static const std::regex kName(R"re(^[A-Za-z_]\w*$)re");
    static const std::regex kFunction(R"re(^([A-Za-z_]\w*)\()re");
    static const std::regex kReturn(R"re(return\s+"([^"\\]*)"\s*;)re");
    std::set<std::string> keys;
    for (auto call = std::sregex_iterator(text.begin(), text.end(), kCall); call != std::sregex_iterator(); ++call) {
        const std::string argument = (*call)[1];
        std::smatch part;
        if (std::regex_match(argument, part, kLiteral)) {
            keys.insert(part[1]);
        } else if (argument.find('"') != std::string::npos) {
            // A choice of literals (`translate(won ? "WIN" : "LOSE")`) asks for each of them.
            for (auto found = std::sregex_iterator(argument.begin(), argument.end(), kAnyLiteral);
                 found != std::sregex_iterator(); ++found)
                keys.insert((*found)[1]);
        } else if (std::regex_match(argument, kName)) {
            const std::regex constant("\\b" + argument + R"re(\s*(=|\{)\s*"([^"\\]*)")re");
            for (auto found = std::sregex_iterator(text.begin(), text.end(), constant);
                 found != std::sregex_iterator(); ++found)
                keys.insert((*found)[2]);
        } else if (std::regex_search(argument, part, kFunction)) {
            // The function's body runs from its definition to the first line that closes it.
            const std::regex definition("\\b" + part[1].str() + R"re(\([^;{)]*\)\s*(const\s*)?\{)re");
            std::smatch body;
            if (!std::regex_search(sources, body, definition)) continue;
            const std::size_t from = static_cast<std::size_t>(body.position(0));
            const std::size_t to = sources.find("\n}", from);
            const std::string inside = sources.substr(from, to == std::string::npos ? std::string::npos : to - from);
            for (auto found = std::sregex_iterator(inside.begin(), inside.end(), kReturn);
                 found != std::sregex_iterator(); ++found)
                keys.insert((*found)[1]);
        }
    }
    return keys;
}

TEST(CaptionLintTest, LanguageTextIsToldFromNumbersSymbolsAndPlaceholders) {
    struct Case {
        const char* text;
        bool isLanguage;
    };
    const Case cases[] = {{"", false},          {"00:30", false},       {"x2", false},     {"+15", false},
                          {"X", false},         {"{0}/{1}", false},     {"×", false},      {"<color=#ff0>7</color>", false},
                          {"Kills", true},      {"CLAIM x2", true},     {"日本語", true},  {"Задание {0}", true},
                          {"ภารกิจ", true},     {"Tiếng Việt", true},   {"{0} joined", true}};
    for (const Case& c : cases) EXPECT_EQ(IsLanguageText(c.text), c.isLanguage) << c.text;
}

TEST(CaptionLintTest, AFaultNamesTheFileAndTheJsonPathOfTheLabel) {
    TemporaryFolder folder;
    fs::create_directories(folder.Path() / "UI/Probe");
    std::ofstream(folder.Path() / "UI/Probe/Panel.json") << R"({"format": 1, "objects": [{"name": "Panel",
        "children": [
          {"name": "count", "components": [{"type": "Label", "text": "12/30"}]},
          {"name": "title", "components": [{"type": "Label", "text": "PAUSED"}]},
          {"name": "ok", "components": [{"type": "Label", "text": "OK"}, {"type": "Localize", "key": "OK"}]},
          {"name": "lost", "components": [{"type": "Label", "text": "Gone"}, {"type": "Localize", "key": "NO_SUCH"}]},
          {"name": "English", "components": [{"type": "Label", "text": "English"}]}]}]})";
    const std::map<std::string, TermTable> languages = {{"english", {{"OK", "OK"}, {"NO_SUCH", "x"}}},
                                                        {"japan", {{"OK", "OK"}}}};
    const std::vector<std::string> faults = LintCaptionFolder(folder.Path(), "UI/Probe", languages);
    ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0],
              "data/UI/Probe/Panel.json: /objects/0/children/1/components/0/text: \"PAUSED\" is shown untranslated; "
              "give the label a Localize key");
    EXPECT_EQ(faults[1], "data/UI/Probe/Panel.json: /objects/0/children/3/components/1/key: \"NO_SUCH\" has no term in japan");
}

TEST(CaptionLintTest, EveryCaptionOfTheMatchMissionAndHomeScreensIsTranslated) {
    const std::map<std::string, TermTable> languages = LanguageTerms();
    for (const std::string& folder : kCaptionFolders)
        for (const std::string& fault : LintCaptionFolder(SQUADFALL_DATA_DIR, folder, languages)) ADD_FAILURE() << fault;
}

TEST(CaptionLintTest, KeysAreFoundInLiteralsConstantsAndReturningFunctions) {
    const std::string source = R"(
        constexpr const char* kGoneKey = "ROOM_NOT_FOUND";
        std::string_view Title(int map) {
            if (map == 1) return "MAP_ROME";
            return "MAP_ITALY";
        }
        void Show() {
            Set(Localize::translate("PAUSED"));
            Set(Localize::translate(kGoneKey));
            Set(ToUpperText(Localize::translate(Title(map))));
            Set(Localize::translate(won ? "RESULT_VICTORY" : "RESULT_DEFEAT"));
            Set(Localize::translate(row.key));
        }
    )";
    EXPECT_EQ(TranslatedKeys(source, source),
              (std::set<std::string>{"MAP_ITALY", "MAP_ROME", "PAUSED", "RESULT_DEFEAT", "RESULT_VICTORY", "ROOM_NOT_FOUND"}));
}

TEST(CaptionLintTest, EveryKeyTheMatchOfflineAndHomeCodeTranslatesIsInAllTwelveFiles) {
    const fs::path src = fs::path(SQUADFALL_DATA_DIR).parent_path() / "src";
    std::map<fs::path, std::string> texts;
    std::string sources;
    for (const std::string& folder : kCodeFolders)
        for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            texts[entry.path()] = ReadText(entry.path());
            sources += texts[entry.path()] + "\n";
        }
    const std::map<std::string, TermTable> languages = LanguageTerms();
    std::set<std::string> all;
    for (const auto& [path, text] : texts)
        for (const std::string& key : TranslatedKeys(text, sources)) {
            all.insert(key);
            const std::string missing = MissingIn(languages, key);
            EXPECT_TRUE(missing.empty()) << "src/" << fs::relative(path, src).generic_string() << ": \"" << key
                                         << "\" has no term in " << missing;
        }
    // The scan reaches the mission board's keys, so a change of call style cannot empty it unseen.
    EXPECT_TRUE(all.contains("MISSION_NUMBER") && all.contains("MAP_RADIATION_ZONE"));
}

}  // namespace
}  // namespace sf::test
