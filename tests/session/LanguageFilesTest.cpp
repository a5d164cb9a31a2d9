// The shipped language files: all twelve read cleanly, hold every key of the
// English file with a translation, and keep every format placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "session/Localize.h"

namespace sf {
namespace {

// Reads the shipped language files through the same parser as the game and compares them with the
// English one in both directions: no key may be missing and none may be extra. LoadShipped reports
// a missing or faulty file as a failure but goes on with the terms it could read, so one run lists
// the problems of several languages. Placeholders reduces a text to its numbered markers, so that
// translations are compared by what they fill in and not by wording.
TermTable LoadShipped(std::string_view fileNamePart) {
    const std::string path = "Data/Localize/language_" + std::string(fileNamePart);
    const std::optional<std::string> text = Localize::ReadDataFolderResource(path);
    EXPECT_TRUE(text) << path;
    const LanguageFile file = ParseLanguageFile(text.value_or(""));
    EXPECT_FALSE(file.error) << path << ": " << file.error.value_or("");
    return file.terms;
}

// A multiset ignores order but counts repeats: "{1} of {0}" matches "{0} of {1}", while a
// translation that uses {0} once where English has it twice does not. A brace pair holding
// anything but digits is not seen as a placeholder.
std::multiset<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{[0-9]+\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it) {
        found.insert(it->str());
    }
    return found;
}

TEST(LanguageFiles, EveryLanguageHoldsEveryEnglishKeyWithItsPlaceholders) {
    const TermTable english = LoadShipped("english");
    // Stops here because an empty reference would leave the per-key loop below with nothing to
    // compare.
    ASSERT_FALSE(english.empty());
    // Keys the game's code translates; the English file is the reference for the rest.
    for (const char* key : {"ACCURACY",
                            "FIRE_RATE",
                            "CAPACITY",
                            "DAMAGE",
                            "COOLDOWN",
                            "RESTORE_HP",
                            "ROOM_NOT_FOUND",
                            "ROOM_IS_NOT_AVAIABLE",
                            "CAN_NOT_CONNECT",
                            "FRIEND_JOINED_IN_ROOM",
                            "FRIEND_JOINED_IN_ROOM_2",
                            "FRIEND_MESSAGE_TYPE_1",
                            "PUSH_MESSAGE_TITLE_TYPE_1",
                            "PUSH_MESSAGE_BODY_TYPE_1",
                            "ARE_YOU_READY",
                            "MAP_ROME",
                            "MAP_ITALY",
                            "INITIALIZING_GAME",
                            "LOADING_CONFIGURATION",
                            "CONNECTING_TO_SERVER",
                            "RETRY",
                            "SKIP",
                            "CHOOSE_YOUR_CHARACTER",
                            "GENDER_MALE",
                            "GENDER_FEMALE",
                            "CONFIRM"}) {
        EXPECT_TRUE(english.contains(key)) << key;
    }
    for (int n = 2; n <= 10; ++n) EXPECT_TRUE(english.contains("PUSH_MSG_" + std::to_string(n))) << n;
    for (int n = 1; n <= 30; ++n) EXPECT_TRUE(english.contains("MISSION_DESC_" + std::to_string(n))) << n;

    // The index table names some files more than once, as indexes 0 and 1 are both English. The
    // set drops the repeats, so each file is checked once.
    std::set<std::string_view> fileNameParts(Localize::langIndex.begin(), Localize::langIndex.end());
    EXPECT_EQ(fileNameParts.size(), 12u);
    for (const std::string_view part : fileNameParts) {
        SCOPED_TRACE(std::string(part));
        const TermTable terms = LoadShipped(part);
        for (const auto& [key, text] : english) {
            const auto found = terms.find(key);
            if (found == terms.end()) {
                ADD_FAILURE() << "missing " << key;
                // Leaves the other checks out for this key, as there is no entry to look at, and
                // carries on so that further missing keys are reported too.
                continue;
            }
            // The parser accepts "KEY :=" without an error, and such a term would empty its label,
            // so blank translations have to be caught here.
            EXPECT_FALSE(found->second.empty()) << key;
            EXPECT_EQ(Placeholders(found->second), Placeholders(text)) << key << ": " << found->second;
        }
        // The reverse direction finds keys that English lacks, such as a misspelt one.
        for (const auto& [key, text] : terms) EXPECT_TRUE(english.contains(key)) << "not in English: " << key;
    }
}

}  // namespace
}  // namespace sf
