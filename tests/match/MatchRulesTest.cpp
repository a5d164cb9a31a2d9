// The plain rules of a match as tables: team choice, clock texts, skin mapping,
// victory, the spawn's weapon text, and what a peer's chat line may hold.
#include <gtest/gtest.h>

#include <utility>

#include "match/MatchRules.h"
#include "match/RichText.h"

namespace sf {
namespace {

// Feeds fixed inputs to static functions of MatchRules and RichText and compares the results, with
// no engine, room or scene behind them. The tests share no state, so their order does not matter.
// Table loops use EXPECT rather than ASSERT, so a wrong row does not hide the rows after it.
TEST(MatchRulesTest, TeamChoiceFillsTheSmallerTeamAndDrawsOnATie) {
    struct Case {
        int blue, red, draw;
        std::int32_t team;
    };
    // Team 1 is blue, 2 is red. The draw counts only on equal sizes, where 0 and 4 give blue, 5
    // and 9 give red. With 2 blue and 3 red, blue is chosen although a draw of 9 would favour red.
    const Case cases[] = {{2, 3, 9, 1}, {3, 2, 0, 2}, {0, 0, 4, 1}, {0, 0, 5, 2},
                          {4, 4, 0, 1}, {4, 4, 9, 2}, {0, 1, 9, 1}, {1, 0, 0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchRules::ChooseTeam(c.blue, c.red, c.draw), c.team)
            << c.blue << " blue, " << c.red << " red, draw " << c.draw;
}

TEST(MatchRulesTest, ClockTexts) {
    // 215 s is 3 * 60 + 35, hence 03:35. A value below zero still reads 00:00.
    const std::pair<std::int32_t, const char*> clock[] = {{215, "03:35"}, {59, "00:59"}, {60, "01:00"},
                                                          {0, "00:00"},   {-3, "00:00"}, {3599, "59:59"}};
    for (const auto& [seconds, text] : clock) EXPECT_EQ(MatchRules::ClockText(seconds), text) << seconds;
    EXPECT_EQ(MatchRules::RespawnText(5), "00:05");
    EXPECT_EQ(MatchRules::RespawnText(0), "00:00");
}

TEST(MatchRulesTest, SkinIdsMapOntoTheTwentyBodies) {
    // Ids 3101 to 3110 give 0 to 9, and 3201 to 3210 give 10 to 19. Higher ids up to 3198 or 3298
    // fall back to the first body of their block, so 3150 gives 0.
    const std::pair<std::int32_t, std::optional<std::int32_t>> cases[] = {{3101, 0},
                                                                          {3110, 9},
                                                                          {3111, 0},
                                                                          {3150, 0},
                                                                          {3198, 0},
                                                                          {3199, std::nullopt},
                                                                          {3201, 10},
                                                                          {3210, 19},
                                                                          {3211, 10},
                                                                          {3298, 10},
                                                                          {3299, std::nullopt},
                                                                          {3100, std::nullopt},
                                                                          {0, std::nullopt},
                                                                          {1101, std::nullopt},
                                                                          {-3101, std::nullopt}};
    for (const auto& [skin, index] : cases) EXPECT_EQ(MatchRules::CharacterIndex(skin), index) << skin;
}

TEST(MatchRulesTest, VictoryNeedsKillsAtLeastDeathsExceptAtLevelOne) {
    struct Case {
        std::int32_t kills, deaths, level;
        bool won;
    };
    const Case cases[] = {
        {0, 0, 5, true}, {3, 3, 5, true}, {2, 3, 5, false}, {0, 9, 1, true}, {9, 0, 40, true}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchRules::IsVictory(c.kills, c.deaths, c.level), c.won)
            << c.kills << "/" << c.deaths << " at level " << c.level;
}

TEST(MatchRulesTest, TheWeaponTextListsTheSlotsInOrder) {
    EXPECT_EQ(MatchRules::WeaponText(1105, 1201, 1301, 1401), "1105;1201;1301;1401");
}

TEST(MatchRulesTest, PeerTextsCannotOpenOrForgeTags) {
    // The UTF-8 bytes of a zero-width space. They keep their own literal because a hex escape
    // swallows hex digits that follow, such as the b and c below.
    const std::string zwsp = "\xE2\x80\x8B";
    EXPECT_EQ(RichText::Escape("a<b>c"), "a<" + zwsp + "b>c");
    EXPECT_EQ(RichText::Escape("plain"), "plain");
    // The chat frame survives; what the peer typed and its name cannot add tags.
    EXPECT_EQ(RichText::SafeChatLine(RichText::ChatLine("Ann", "hi <color=red>all</color>")),
              "<color=cyan><Ann>:</color> hi <" + zwsp + "color=red>all<" + zwsp + "/color>");
    // Two < stand in a row: the first belongs to the frame and stays bare, the second to the name
    // and is broken up.
    EXPECT_EQ(RichText::SafeChatLine(RichText::ChatLine("<b>Bo", "x")),
              "<color=cyan><<" + zwsp + "b>Bo>:</color> x");
    // A line without the frame is escaped whole.
    EXPECT_EQ(RichText::SafeChatLine("<size=400>HUGE"), "<" + zwsp + "size=400>HUGE");
}

}  // namespace
}  // namespace sf
