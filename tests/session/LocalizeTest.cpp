// Localisation: the language file reader, loading and switching languages, the
// key fallback, and label components that fill and refresh themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "session/Localize.h"
#include "session/SystemLanguage.h"

namespace sf {
namespace {

// Tests the path from language file to screen: parsing text into terms, loading a language by
// index, translating keys, and filling labels as the engine steps its frames. Loader, language and
// terms are static state of Localize and outlast a test, so the tests that change them go back to
// English at the end. LocalizeTest serves its files from memory, while LocalizeResources reads
// real ones, first below a running engine's resource root and then from the data folder. The last
// test maps system language names and codes to indexes.
TEST(LanguageFile, TakesOnlyLinesWithExactlyOneSeparator) {
    // The leading byte order mark must not become part of the first key. Lines with no separator
    // or with two are dropped without an error, while an empty key or an empty text is kept as a
    // term.
    const LanguageFile file = ParseLanguageFile(
        "\xEF\xBB\xBF"
        "ACCURACY := Accuracy\r\n"
        "   SPACED\t:=   trimmed both sides  \n"
        "TWO := separators := here\n"
        "no separator at all\n"
        "\n"
        "EMPTY :=\n"
        "PLACEHOLDER := {0} joined your team\n"
        "lower := keys are case-sensitive\n"
        "LOWER := differs\n"
        ":= no key\n"
        "LAST := no newline at the end");
    EXPECT_FALSE(file.error);
    const TermTable expected = {
        {"ACCURACY", "Accuracy"},
        {"SPACED", "trimmed both sides"},
        {"EMPTY", ""},
        {"PLACEHOLDER", "{0} joined your team"},
        {"lower", "keys are case-sensitive"},
        {"LOWER", "differs"},
        {"", "no key"},
        {"LAST", "no newline at the end"},
    };
    EXPECT_EQ(file.terms, expected);
}

// Reading stops at the repeat: A keeps its first value, and C, which comes after it, is not read.
// The error counts lines from one.
TEST(LanguageFile, RepeatedKeyStopsWithTheEarlierTermsKept) {
    const LanguageFile file = ParseLanguageFile("A := 1\nB := 2\nA := again\nC := 3\n");
    ASSERT_TRUE(file.error);
    EXPECT_NE(file.error->find("line 3"), std::string::npos);
    EXPECT_EQ(file.terms, (TermTable{{"A", "1"}, {"B", "2"}}));
}

// Serves language files from memory for one test, then puts the data folder back.
class LocalizeTest : public testing::Test {
protected:
    void SetUp() override {
        // The loader captures this fixture, so it must not stay installed after the test; TearDown
        // removes it.
        Localize::SetResourceLoader([this](const std::string& path) -> std::optional<std::string> {
            requested.push_back(path);
            const auto found = files.find(path);
            if (found == files.end()) return std::nullopt;
            return found->second;
        });
    }
    // The order matters: with the loader still in place, English would be loaded from the
    // fixture's files and stay behind for later tests.
    void TearDown() override {
        Localize::SetResourceLoader(nullptr);
        Localize::loadLanguage(1);
    }

    // The Russian file repeats a key on purpose and there is no Thai file; the test of faulty
    // files needs both.
    std::map<std::string, std::string> files = {
        {"Data/Localize/language_english", "ACCURACY := Accuracy\nONLY_ENGLISH := Only here\nEMPTY :=\n"},
        {"Data/Localize/language_france", "ACCURACY := Précision\n"},
        {"Data/Localize/language_russia", "ACCURACY := Точность\nACCURACY := again\n"},
    };
    std::vector<std::string> requested;
};

TEST_F(LocalizeTest, LoadsTheFileOfTheLanguageIndex) {
    // Index 0 loads the English file too. An empty result means success; otherwise it holds the
    // error text.
    EXPECT_FALSE(Localize::loadLanguage(0));
    EXPECT_EQ(Localize::languageId(), 0);
    EXPECT_EQ(Localize::translate("ACCURACY"), "Accuracy");
    EXPECT_FALSE(Localize::loadLanguage(2));
    EXPECT_EQ(Localize::languageId(), 2);
    EXPECT_EQ(Localize::translate("ACCURACY"), "Précision");
    // Switching replaces every term.
    EXPECT_EQ(Localize::translate("ONLY_ENGLISH"), "ONLY_ENGLISH");
    EXPECT_EQ(Localize::translate("accuracy"), "accuracy");
    // Just the two loads asked for a file, so translating works from the terms in memory.
    EXPECT_EQ(requested,
              (std::vector<std::string>{"Data/Localize/language_english", "Data/Localize/language_france"}));
}

TEST_F(LocalizeTest, FaultyFilesKeepWhatWasReadAndSayWhy) {
    LogCapture log;
    const std::optional<std::string> repeated = Localize::loadLanguage(8);
    ASSERT_TRUE(repeated);
    EXPECT_EQ(Localize::translate("ACCURACY"), "Точность");

    // A file that can't be read still switches the language and leaves no terms, so keys translate
    // to themselves. An index out of range, tried below, is refused and changes nothing.
    const std::optional<std::string> missing = Localize::loadLanguage(12);
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("language_thailand"), std::string::npos);
    EXPECT_EQ(Localize::languageId(), 12);
    EXPECT_TRUE(Localize::Terms().empty());
    EXPECT_EQ(Localize::translate("ACCURACY"), "ACCURACY");

    Localize::loadLanguage(2);
    EXPECT_TRUE(Localize::loadLanguage(13));
    EXPECT_TRUE(Localize::loadLanguage(-1));
    EXPECT_EQ(Localize::languageId(), 2);
    EXPECT_EQ(Localize::translate("ACCURACY"), "Précision");
    // Four calls failed, for 8, 12, 13 and -1, and the check leaves room for more than one message
    // from a call.
    EXPECT_GE(log.Errors().size(), 4u);
}


TEST_F(LocalizeTest, LabelsFillOnCreationActivationAndRefresh) {
    Localize::loadLanguage(1);
    Engine engine;
    GameObject& object = engine.CreateGameObject("accuracy label");
    Label* label = object.AddComponent<Label>("scene text");
    object.AddComponent<Localize>("ACCURACY");
    GameObject& other = engine.CreateGameObject("english only label");
    Label* otherLabel = other.AddComponent<Label>("scene text");
    other.AddComponent<Localize>("ONLY_ENGLISH");
    engine.StepFrame(0.02f);
    EXPECT_EQ(label->text(), "Accuracy");
    EXPECT_EQ(otherLabel->text(), "Only here");

    // A language change alone touches no label; the refresh of all labels does.
    Localize::loadLanguage(2);
    EXPECT_EQ(label->text(), "Accuracy");
    other.SetActive(false);
    Localize::FillAllTexts();
    EXPECT_EQ(label->text(), "Précision");
    EXPECT_EQ(otherLabel->text(), "Only here");  // no French term: the label keeps its text

    Localize::loadLanguage(1);
    // A text that no language file holds, so just a refill on activation can bring the English one
    // back.
    otherLabel->SetText("changed");
    other.SetActive(true);
    engine.StepFrame(0.02f);
    EXPECT_EQ(otherLabel->text(), "Only here");
}

// The label is looked up when the component first runs and not when it is added, so the order of
// the two AddComponent calls doesn't matter. An object without a label gives a log message.
TEST_F(LocalizeTest, LabelAddedAfterTheComponentIsFilledBeforeTheFirstFrame) {
    Localize::loadLanguage(1);
    Engine engine;
    GameObject& object = engine.CreateGameObject("late label");
    object.AddComponent<Localize>("ACCURACY");
    Label* label = object.AddComponent<Label>("scene text");
    engine.StepFrame(0.02f);
    EXPECT_EQ(label->text(), "Accuracy");

    LogCapture log;
    engine.CreateGameObject("no label").AddComponent<Localize>("ACCURACY");
    engine.StepFrame(0.02f);
    EXPECT_TRUE(log.Contains("has no label"));
}

// An empty term counts as a translation and clears the label, unlike a missing one, which leaves
// the text alone.
TEST_F(LocalizeTest, EmptyTranslationEmptiesTheLabel) {
    Localize::loadLanguage(1);
    Engine engine;
    GameObject& object = engine.CreateGameObject("empty label");
    Label* label = object.AddComponent<Label>("scene text");
    object.AddComponent<Localize>("EMPTY");
    engine.StepFrame(0.02f);
    EXPECT_EQ(label->text(), "");
}

TEST(LocalizeResources, ReadsThroughTheRunningEnginesResourceRoot) {
    {
        const test::TemporaryFolder root{"squadfall-localize"};
        std::filesystem::create_directories(root.Path() / "Localize");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. On disk the path loses its "Data/" prefix and gains ".txt".
        std::ofstream(root.Path() / "Localize" / "language_france.txt") << "ACCURACY := Installée\n";
        Engine engine;
        engine.resources().SetRoot(root.Path());
        EXPECT_FALSE(Localize::loadLanguage(2));
        EXPECT_EQ(Localize::translate("ACCURACY"), "Installée");
    }
    // Without an engine the build's own data folder is read.
    EXPECT_FALSE(Localize::loadLanguage(2));
    // The shipped text differs from "Installée", which shows that the source changed once the
    // engine was gone.
    EXPECT_EQ(Localize::translate("ACCURACY"), "Précision");
    Localize::loadLanguage(1);
}

// Full names and locale codes both work, and what isn't recognised falls back to English, 1. A
// region may matter: "zh" gives 6 but "zh_TW" gives 1.
TEST(SystemLanguage, PicksTheLanguageIndex) {
    const std::pair<const char*, int> cases[] = {
        {"English", 1},
        {"French", 2},
        {"Japanese", 3},
        {"Korean", 4},
        {"Vietnamese", 5},
        {"Chinese", 6},
        {"Portuguese", 7},
        {"Russian", 8},
        {"Indonesian", 10},
        {"Spanish", 11},
        {"Thai", 12},
        {"German", 1},
        {"", 1},
        {"ChineseSimplified", 1},
        {"fr_FR.UTF-8", 2},
        {"pt-BR", 7},
        {"zh", 6},
        {"zh_TW", 1},
        {"in_ID", 10},
        {"ms", 1},
        {"th-TH", 12},
        {"xx", 1},
    };
    for (const auto& [system, id] : cases) EXPECT_EQ(LanguageIdForSystemLanguage(system), id) << system;
}

}  // namespace
}  // namespace sf
