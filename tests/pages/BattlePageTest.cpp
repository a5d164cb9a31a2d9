// The battle page in the loaded home: tabs, the map table with its highlight, the
// remembered map, the friend-room keys and what is handed to the room search.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "HomeFixture.h"
#include "home/HomeBattleUI.h"
#include "platform/ui/TextInput.h"

namespace sf::test {
namespace {

// One recorded call of the page's joinToRoom callback, its arguments kept in call order, so a test
// can check what the page handed over.
struct JoinCall {
    bool isDirectToRoom;
    std::string map;
    std::string roomName;
};

class BattlePageTest : public HomeTest {
protected:
    // Needs Open first: the static pointer is set when the page wakes, and Open checks it.
    HomeBattleUI& battle() { return *HomeBattleUI::staticScript; }
    // The ASSERT macros need a function that returns void, so Open gives no result and reaches the
    // page through battle().
    void Open() {
        ASSERT_TRUE(ClickButton(*engine, "btnBattle"));
        ASSERT_TRUE(IsShown("BattleUI"));
        // The page wakes when first shown.
        ASSERT_NE(HomeBattleUI::staticScript, nullptr);
        // Assigned again on a second visit. The calls are appended to the fixture's list, so
        // counts run on across visits: the second start is expected to make the size 2.
        battle().joinToRoom = [this](bool isDirect, const std::string& map, const std::string& name) {
            joins.push_back({isDirect, map, name});
        };
    }
    // Which entries of a map list show their highlight.
    std::vector<int> Highlighted(std::string_view list) const {
        // Positions are collected in child order, so comparing with a one-element vector also
        // catches an old highlight left on beside the new one.
        std::vector<int> found;
        const Transform& entries = engine->Find(list, true)->transform();
        for (std::size_t i = 0; i < entries.childCount(); ++i) {
            // An entry must have a child named "selected", because the result of Find is used
            // directly.
            if (entries.GetChild(i)->Find("selected")->gameObject().activeSelf()) found.push_back(int(i));
        }
        return found;
    }
    // Matches the exact event name anywhere in the log; order and repeats don't matter. The list
    // is held in a local so that begin and end belong to the same container.
    bool Logged(std::string_view event) const {
        const auto events = analytics.Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::vector<JoinCall> joins;
};

TEST_F(BattlePageTest, MapButtonsFollowTheTableAndAnIndexOutsideItReadsAsAnyMap) {
    Launch();
    Open();
    EXPECT_TRUE(IsShown("TeamUI"));
    EXPECT_FALSE(IsShown("DeathMatchUI"));
    EXPECT_TRUE(IsShown("btnTeamActive"));
    EXPECT_FALSE(IsShown("btnTeam"));
    EXPECT_EQ(GameMaster::BattleMode(), 1);
    EXPECT_EQ(Highlighted("ListMapTeam"), std::vector<int>{0}) << "PreMapSelected 0 is any map";
    EXPECT_EQ(GameMaster::MapId(), "");
    // Indices 1 to 7 name maps, 0 is any map, and 8, 12 and -1 lie outside the table and must give
    // the empty id.
    const std::pair<int, const char*> table[] = {{1, "Map_08"}, {2, "Map_04"}, {3, "Map_11"}, {4, "Map_21"},
                                                 {5, "Map_15"}, {6, "Map_16"}, {7, "Map_20"}, {0, ""},
                                                 {8, ""},       {12, ""},      {-1, ""}};
    for (const auto& [index, mapId] : table) {
        battle().OnClickMap(index);
        EXPECT_EQ(GameMaster::MapId(), mapId) << index;
        // Index 7 stays 7, while 8 and -1 fall back to 0, the entry whose highlight must then
        // show.
        const int expected = index >= 0 && index < 8 ? index : 0;
        EXPECT_EQ(battle().currMapIdSelected, expected) << index;
        EXPECT_EQ(Highlighted("ListMapTeam"), std::vector<int>{expected}) << index;
    }
    // The map buttons themselves choose by position.
    const Transform& list = engine->Find("ListMapTeam", true)->transform();
    // The button is found by its position and clicked by its name. Position 5 must give Map_15,
    // the same as row 5 of the table above.
    ASSERT_TRUE(ClickButton(*engine, list.GetChild(5)->gameObject().name()));
    EXPECT_EQ(GameMaster::MapId(), "Map_15");
}

TEST_F(BattlePageTest, DeathmatchStartRemembersTheLastTeamMapForTheNextVisit) {
    Launch();
    Open();
    battle().OnClickMap(3);
    ASSERT_TRUE(ClickButton(*engine, "btnDeathMatch"));
    EXPECT_EQ(GameMaster::BattleMode(), 2);
    EXPECT_EQ(GameMaster::MapId(), "Map_50");
    EXPECT_EQ(Highlighted("ListMapTeam"), std::vector<int>{3}) << "the deathmatch tab changes no list";
    ASSERT_TRUE(ClickButton(*engine, "btnStartBattleDeathMatch"));
    ASSERT_EQ(joins.size(), 1u);
    // A search, not a named room: the direct flag is off and the room name is empty.
    EXPECT_FALSE(joins[0].isDirectToRoom);
    EXPECT_EQ(joins[0].map, "Map_50");
    EXPECT_EQ(joins[0].roomName, "");
    // What is remembered is the team choice 3, although the map started was Map_50.
    EXPECT_EQ(GameMaster::PreMapSelected(), 3);
    EXPECT_TRUE(Logged("open_tab_deadmatch"));
    EXPECT_TRUE(Logged("open_map_Map_50"));
    EXPECT_TRUE(Logged("play_battle_mode_2"));

    // The next visit opens on the team tab with map 3 chosen again.
    ASSERT_TRUE(ClickButton(*engine, "btnCloseBattle"));
    Open();
    EXPECT_EQ(GameMaster::BattleMode(), 1);
    EXPECT_EQ(GameMaster::MapId(), "Map_11");
    EXPECT_EQ(Highlighted("ListMapTeam"), std::vector<int>{3});
    ASSERT_TRUE(ClickButton(*engine, "btnStartBattleTeam"));
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[1].map, "Map_11");
    EXPECT_TRUE(Logged("play_battle_mode_1"));
}

TEST_F(BattlePageTest, FriendRoomKeysAreSixDigitsAndTheShownOneIsUsed) {
    Launch();
    Open();
    ASSERT_TRUE(ClickButton(*engine, "btnFriendDrovik"));
    EXPECT_EQ(GameMaster::BattleMode(), 3);
    EXPECT_TRUE(IsShown("FriendDrovikStep1"));
    EXPECT_FALSE(IsShown("FriendDrovikStep3"));
    ASSERT_TRUE(ClickButton(*engine, "btnOpenStep2"));
    // The map is picked before step 3, so redrawing the key must not lose it: entry 6 has to
    // arrive as Map_16 at the start.
    battle().OnClickMap(6);
    EXPECT_EQ(Highlighted("ListMapFriendDrovik"), std::vector<int>{6});
    std::set<std::string> keys;
    for (int i = 0; i < 20; ++i) {
        battle().OnClickOpenStep(3);
        const std::string key = Text("txtCreateRoomKey");
        ASSERT_EQ(key.size(), 6u) << key;
        // A leading zero would mean a number below 100000, outside the range of the draw.
        EXPECT_NE(key[0], '0') << key;
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) << key;
        keys.insert(key);
    }
    // Keys may repeat by chance, so 20 draws need only 16 different values.
    EXPECT_GT(keys.size(), 15u) << "each opening of step 3 draws a new key";
    // Read after the loop, so this is the last key drawn; the clipboard and the stored room key
    // must both equal it, not an earlier one.
    const std::string shown = Text("txtCreateRoomKey");
    ASSERT_TRUE(ClickButton(*engine, "btnCopyRoomName"));
    EXPECT_EQ(device.GetClipboardText(), shown);
    ASSERT_TRUE(ClickButton(*engine, "btnStartBattleCreateRoom"));
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].map, "Map_16");
    // A creator's key goes through GameMaster::RoomKey and the room name stays empty. A joiner's
    // key is handed over in both.
    EXPECT_EQ(joins[0].roomName, "");
    EXPECT_EQ(GameMaster::RoomKey(), shown);
    EXPECT_EQ(GameMaster::FriendDrovikMode(), 1);
    EXPECT_EQ(GameMaster::PreMapSelected(), 6);
    EXPECT_TRUE(Logged("fiend_drovik_create_Map_16"));

    // Joining hands over the typed key as the room name.
    battle().ShowModeFriendDrovik();
    EXPECT_TRUE(IsShown("FriendDrovikStep1")) << "the steps restart when the tab opens";
    ASSERT_TRUE(ClickButton(*engine, "btnOpenStep4"));
    engine->Find("txtJoinRoomKey", true)->GetComponent<TextInput>()->SetText("482913");
    ASSERT_TRUE(ClickButton(*engine, "btnStartBattleJoinRoom"));
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[1].roomName, "482913");
    EXPECT_EQ(GameMaster::RoomKey(), "482913");
    EXPECT_EQ(GameMaster::FriendDrovikMode(), 2);
    EXPECT_TRUE(Logged("fiend_drovik_join"));
}

TEST_F(BattlePageTest, TheZombieButtonOpensTheMissionBoardThatReturnsHere) {
    Launch();
    Open();
    ASSERT_TRUE(ClickButton(*engine, "btnZombieDrovik"));
    EXPECT_TRUE(IsShown("MissionUI"));
    // The mission board must replace the battle page, not lie over it.
    EXPECT_FALSE(IsShown("BattleUI"));
}

TEST(RoomKeyTest, DrawsStayInTheirRange) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(5);
    for (int i = 0; i < 10000; ++i) {
        // Going through a number also tests for leading zeros: "012345" would become 12345 and
        // fail the lower bound. The largest key allowed is 999999.
        const int key = std::stoi(HomeBattleUI::DrawRoomKey(random));
        ASSERT_GE(key, 100000);
        ASSERT_LT(key, 1000000);
    }
}

}  // namespace
}  // namespace sf::test
