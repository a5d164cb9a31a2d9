// The social bot's script lines: what each action takes, and what is refused with its line.
#include <gtest/gtest.h>

#include "home/SocialScript.h"

namespace sf {
namespace {

// The table holds one or more accepted lines for each kind it names, and refusals that differ from
// them by a single slip. ParseSocialLine gives back a variant of action, refusal text or skip, so
// a case is judged by which alternative it holds.
TEST(SocialScriptTest, ReadsEveryActionAndRefusesWhatItCannotRun) {
    using Kind = SocialAction::Kind;
    struct Case {
        const char* line;
        std::optional<Kind> kind;  // empty: refused
    };
    // The last numbers mark limits: invite takes 3 but not 4, wait takes 3 and 4 but not 5, and a
    // wait time or limit of 0 is refused. Extra words are refused too, as in "quit now".
    const Case cases[] = {
        {"name Annabel", Kind::Name},       {"find 1001", Kind::Find},
        {"  request   Bertram ", Kind::Request}, {"accept 1001", Kind::Accept},
        {"refuse 1001", Kind::Refuse},      {"remove 1001", Kind::Remove},
        {"ask 1001", Kind::Ask},            {"invite 1001 Map_08 482913 3", Kind::Invite},
        {"wait 3 1001", Kind::Wait},        {"wait 4 any 5", Kind::Wait},
        {"limit 3", Kind::Limit},           {"quit", Kind::Quit},
        {"find", std::nullopt},             {"ask 1001 1002", std::nullopt},
        {"invite 1001 Map_08 482913", std::nullopt}, {"invite 1001 Map_08 482913 4", std::nullopt},
        {"wait 5 1001", std::nullopt},      {"wait 1 1001 0", std::nullopt},
        {"wait 1 1001 soon", std::nullopt}, {"limit 0", std::nullopt},
        {"quit now", std::nullopt},         {"dance 1001", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        const SocialLine read = ParseSocialLine(test.line, 7);
        if (test.kind) {
            const auto* action = std::get_if<SocialAction>(&read);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->kind, *test.kind);
            EXPECT_EQ(action->line, 7);
            EXPECT_TRUE(action->text.starts_with("line 7: ")) << action->text;
        } else {
            const auto* refused = std::get_if<std::string>(&read);
            ASSERT_NE(refused, nullptr);
            EXPECT_TRUE(refused->starts_with("line 7: ")) << *refused;
        }
    }
    // Blank and comment lines are neither actions nor errors, and "#quit" shows that no space is
    // needed after the mark.
    for (const char* skipped : {"", "   ", "# a comment", "#quit"})
        EXPECT_TRUE(std::holds_alternative<SocialScriptSkip>(ParseSocialLine(skipped, 1))) << skipped;
    // The double space and the tab each count as one separator. The words leave out the verb, and
    // the text is rebuilt with single spaces behind the line number.
    const SocialAction invite = std::get<SocialAction>(ParseSocialLine("invite  1001\tMap_08 482913 3", 2));
    EXPECT_EQ(invite.words, (std::vector<std::string>{"1001", "Map_08", "482913", "3"}));
    EXPECT_EQ(invite.text, "line 2: invite 1001 Map_08 482913 3");
}

}  // namespace
}  // namespace sf
