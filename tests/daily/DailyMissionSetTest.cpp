// The day's mission set: what the generator draws for a level, the order the three
// stored maps keep, the corrected day that makes a new set, and the events that
// raise each mission, up to every drawn mission being completable.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "DailyHub.h"
#include "DailyMissionProgressFixture.h"
#include "session/DailyMissionEvents.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionTable.h"
#include "session/Localize.h"

namespace sf {
namespace {

// Keeps the map's iteration order, so comparing two results checks the order of the keys as well
// as which keys are present.
std::vector<std::int32_t> Keys(const IdMap& map) {
    std::vector<std::int32_t> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

TEST(DailyMissionGenerator, ALevelOnePlayerGetsMissionOneAndNineDrawsWithTheirCompanions) {
    // Missions 24 and 25 are missing because they arrive only as companions. Mission 1 is missing
    // because it is placed first rather than drawn.
    const std::set<std::int32_t> levelOneCandidates = {2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 14,
                                                       17, 19, 20, 21, 22, 23, 26, 28, 29, 30};
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const DailyMissionSet set = DrawDailyMissionSet(1, true, random);
        const std::vector<std::int32_t> ids = Keys(set.state);
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(ids.front(), 1);
        // Mission 1 starts with its value at its target, 1 of 1, and is therefore already
        // completed, while the others start at state 1 with value 0.
        EXPECT_EQ(set.state.Find(1), 2);
        EXPECT_EQ(set.value.Find(1), 1);
        EXPECT_EQ(set.target.Find(1), 1);
        // The three maps share their keys in drawing order.
        EXPECT_EQ(Keys(set.value), ids);
        EXPECT_EQ(Keys(set.target), ids);

        int drawn = 0;
        // Starts at 1 to step over mission 1, which the checks above cover; this also makes ids[n
        // - 1] valid for every companion.
        for (std::size_t n = 1; n < ids.size(); ++n) {
            const std::int32_t id = ids[n];
            EXPECT_EQ(set.state.Find(id), 1);
            EXPECT_EQ(set.value.Find(id), 0);
            // Companions do not use up a draw. In the order 1, 9, 24, 6 the 24 is checked against
            // the 9 before it, and only 9 and 6 are counted. A 25 cannot pass at this level, since
            // the 15 it must follow is no candidate.
            if (id == 24 || id == 25) {
                // A companion follows the mission that brings it.
                EXPECT_EQ(ids[n - 1], id == 24 ? 9 : 15);
                continue;
            }
            ++drawn;
            EXPECT_TRUE(levelOneCandidates.contains(id)) << id;
            EXPECT_FALSE(id == 13 || id == 15 || id == 16) << id;
        }
        EXPECT_EQ(drawn, 9);
        // Only one of 2/3 and one of 4/5 is offered.
        EXPECT_LE(std::count_if(ids.begin(), ids.end(), [](int id) { return id == 2 || id == 3; }), 1);
        EXPECT_LE(std::count_if(ids.begin(), ids.end(), [](int id) { return id == 4 || id == 5; }), 1);
    }
}

TEST(DailyMissionGenerator, CandidatesChangeAtTheLevelThresholds) {
    struct Row {
        std::int32_t level;
        std::set<std::int32_t> everSeen, neverSeen;
    };
    // Neighbouring levels show each change: 13 appears at 4 and 15 at 5, then 2 and 4 drop out at
    // 6 while 3 and 5 stay, and at 16 mission 16 takes the place of 15.
    const Row rows[] = {
        {3, {}, {13, 15, 16, 7, 18, 27, 1}}, {4, {13}, {15, 16}},    {5, {13, 15, 2, 3, 4, 5}, {16}},
        {6, {3, 5, 15}, {2, 4, 16}},         {15, {15}, {16, 2, 4}}, {16, {16}, {15, 2, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        std::set<std::int32_t> seen;
        std::size_t largest = 0;
        for (std::uint32_t seed = 1; seed <= 400; ++seed) {
            std::mt19937 random(seed);
            // Passing false leaves out mission 1, which is why level 3 lists it among the ids that
            // must never appear.
            const std::vector<std::int32_t> ids = PickDailyMissionIds(row.level, false, random);
            // Collected over all the seeds, because a single draw offers only some of the
            // candidates. An id in everSeen needs to turn up just once in the 400 sets.
            seen.insert(ids.begin(), ids.end());
            largest = std::max(largest, ids.size());
            EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "no repeats";
        }
        for (const std::int32_t id : row.everSeen) EXPECT_TRUE(seen.contains(id)) << id;
        for (const std::int32_t id : row.neverSeen) EXPECT_FALSE(seen.contains(id)) << id;
        EXPECT_LE(largest, 12u) << "ten draws and two companions at most";
    }
}

TEST(DailyMissionGenerator, TargetsFollowTheLevelBands) {
    struct Row {
        std::int32_t id, level, low, high;
    };
    // Many missions appear at levels on both sides of a band edge, such as mission 3 at 4 and 5,
    // then at 19 and 20. A band moved by one level therefore changes an expected range.
    const Row rows[] = {
        {3, 4, 2, 3},   {3, 5, 2, 4},   {3, 19, 3, 4},   {3, 20, 3, 5},   {5, 4, 2, 2},    {5, 9, 2, 3},
        {5, 10, 2, 4},  {5, 20, 3, 4},  {6, 4, 3, 5},    {6, 9, 15, 25},  {6, 19, 30, 50}, {6, 20, 40, 60},
        {8, 5, 5, 10},  {8, 10, 8, 14}, {8, 20, 12, 20}, {10, 4, 10, 20}, {10, 5, 30, 40}, {10, 20, 50, 60},
        {11, 4, 3, 4},  {11, 9, 3, 5},  {11, 10, 3, 6},  {13, 9, 2, 4},   {13, 10, 3, 5},  {16, 19, 2, 2},
        {16, 20, 2, 3}, {17, 4, 2, 3},  {29, 9, 2, 4},   {30, 10, 3, 4},  {20, 9, 2, 2},   {21, 10, 2, 4},
        {23, 20, 3, 5}, {24, 4, 2, 2},  {24, 5, 3, 3},   {25, 14, 2, 2},  {25, 15, 3, 3},  {9, 50, 1, 1},
    };
    // One generator serves all the rows, so adding or moving a row changes the numbers that later
    // rows draw.
    std::mt19937 random(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mission " << row.id << " level " << row.level);
        std::set<std::int32_t> seen;
        // The widest range here has 21 values, as in 30 to 50, so 400 draws leave very little
        // chance of missing one.
        for (int n = 0; n < 400; ++n) seen.insert(DailyMissionTable::DrawTarget(row.id, row.level, random));
        EXPECT_EQ(*seen.begin(), row.low);
        EXPECT_EQ(*seen.rbegin(), row.high);
        // Together with the lowest and highest value, the count rules out gaps: 15 to 25 must give
        // 25 - 15 + 1 = 11 distinct targets.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(row.high - row.low + 1)) << "every value drawn";
    }
}

class DailyMissionDayTest : public ::testing::Test {
protected:
    // Each test gets a new hub and store, so missions stored by one test do not reach the next.
    // The server day is not set here; a test that depends on it sets it itself.
    test::DailyHub profile{11};
};

TEST_F(DailyMissionDayTest, ANewCorrectedDayMakesOneStoredSetAndAClockSetBackKeepsIt) {
    profile.SetServerDay(test::kNoon);
    // Points left from the day before, so that the new set can be seen to clear them.
    GameMaster::SetDailyMissionActivityPoint(40);
    ASSERT_TRUE(CheckCreateNewDailyMission());
    const std::int64_t dayStart = test::kNoon - 43200;
    EXPECT_EQ(GameMaster::LastTimeCreateDailyMission(), dayStart);
    EXPECT_EQ(GameMaster::DailyMissionActivityPoint(), 0);
    EXPECT_EQ(GameMaster::CurrDailyMissionState(), 0);
    const IdMap first = GameMaster::ListDailyMissionState();
    EXPECT_EQ(first.begin()->first, 1);
    // Stored as the hub holds it, in the same order.
    EXPECT_EQ(GameMaster::Prefs()->GetString("list_daily_mission_state", ""), first.ToText());
    EXPECT_EQ(GameMaster::Prefs()->GetString("list_daily_mission_target", ""),
              GameMaster::ListDailyMissionTarget().ToText());

    // Later the same day, and on a clock set back a day: no new set.
    profile.SetServerDay(test::kNoon + 40000);
    EXPECT_FALSE(CheckCreateNewDailyMission());
    // Being on a different day is not enough; it has to be a later one. Otherwise turning the
    // clock back would hand out a fresh set.
    profile.SetServerDay(test::kNoon - 86400);
    EXPECT_FALSE(CheckCreateNewDailyMission());
    EXPECT_EQ(GameMaster::ListDailyMissionState(), first);
    EXPECT_EQ(GameMaster::LastTimeCreateDailyMission(), dayStart);

    // The next day makes a new set; the reload reads the stored one back.
    profile.SetServerDay(test::kNoon + 86400);
    EXPECT_TRUE(CheckCreateNewDailyMission());
    const IdMap second = GameMaster::ListDailyMissionTarget();
    // Reads the maps from the store again, so the comparison holds only if the second set was
    // really saved.
    GameMaster::LoadListDailyMission();
    EXPECT_EQ(GameMaster::ListDailyMissionTarget(), second);
}

TEST_F(DailyMissionDayTest, EachEventRaisesItsMissions) {
    struct Row {
        const char* event;
        std::function<void()> raise;
        std::map<std::int32_t, std::int64_t> expected;
    };
    const Row rows[] = {
        {"team battle won on Map_08",
         [] {
             // A won match raises 4 and 5 here, but not in the friend room case below. The last
             // two numbers are added as amounts: 7 goes to mission 6, and 2 goes to missions 7 and
             // 8.
             DailyMissionEvents::OnlineMatchEnded({"Map_08", 1, true, 7, 2});
         },
         {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 7}, {7, 2}, {8, 2}, {17, 1}}},
        {"friend room won on Map_20",
         [] {
             // Both amounts are 0, so missions 6, 7 and 8 do not appear among the raised ones.
             DailyMissionEvents::OnlineMatchEnded({"Map_20", 3, true, 0, 0});
         },
         {{2, 1}, {3, 1}, {27, 1}}},
        {"deathmatch lost on Map_06",
         [] {
             DailyMissionEvents::OnlineMatchEnded({"Map_06", 2, false, 1, 0});
         },
         {{2, 1}, {3, 1}, {6, 1}, {18, 1}}},
        {"maps",
         [] {
             // Six matches raise 2 and 3 six times each, but only five map missions follow, since
             // Map_50 has none of its own. All are lost, so 4 and 5 stay out.
             for (const char* map : {"Map_04", "Map_11", "Map_21", "Map_15", "Map_16", "Map_50"})
                 DailyMissionEvents::OnlineMatchEnded({map, 1, false, 0, 0});
         },
         {{2, 6}, {3, 6}, {19, 1}, {26, 1}, {28, 1}, {29, 1}, {30, 1}}},
        {"kills by slot",
         [] {
             // Slot 1 raises nothing, and the repeated slot 4 shows that mission 20 counts each
             // kill.
             for (const int slot : {0, 1, 2, 3, 4, 4}) DailyMissionEvents::OnlineKill(slot);
         },
         {{21, 1}, {23, 1}, {22, 1}, {20, 2}}},
        {"deathmatch start", [] { DailyMissionEvents::DeathmatchStarted(); }, {{24, 1}}},
        {"offline end", [] { DailyMissionEvents::OfflineGameEnded(12); }, {{10, 12}, {25, 1}}},
        {"friend request", [] { DailyMissionEvents::FriendRequestSent(); }, {{11, 1}}},
        {"invitation", [] { DailyMissionEvents::InvitationSent(); }, {{13, 1}}},
        {"purchase", [] { DailyMissionEvents::ItemBought(); }, {{12, 1}}},
        {"upgrade", [] { DailyMissionEvents::ItemUpgraded(); }, {{14, 1}}},
        {"friend in the room", [] { DailyMissionEvents::PlayedWithFriend(); }, {{15, 1}, {16, 1}}},
        {"shop video", [] { DailyMissionEvents::ShopVideoWatched(); }, {{9, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        // Opened again for each case, because the expected map lists only what that one event
        // raised and earlier raises would add to it.
        test::OpenEveryMission();
        row.raise();
        EXPECT_EQ(test::RaisedMissions(), row.expected);
    }
}

TEST_F(DailyMissionDayTest, ValuesRiseOnlyBelowTheTargetAndOnlyForMissionsOfTheSet) {
    // The three maps must hold the same keys, as they do in a drawn set; here that is mission 6
    // alone, at 25 of 30.
    IdMap state, value, target;
    state.Set(6, 1);
    value.Set(6, 25);
    target.Set(6, 30);
    GameMaster::SetListDailyMissionState(state);
    GameMaster::SetListDailyMissionValue(value);
    GameMaster::SetListDailyMissionTarget(target);

    EXPECT_FALSE(HasClaimableDailyMission());
    // Adds 12 to 25, giving 37. The limit is tested before adding, not applied to the sum, so the
    // value passes 30 once and then stays. This win would also raise missions 2 to 5 and 17, but
    // they are not in the set.
    DailyMissionEvents::OnlineMatchEnded({"Map_08", 1, true, 12, 0});
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(6), 37) << "a value may pass its target";
    EXPECT_TRUE(HasClaimableDailyMission());
    DailyMissionEvents::OnlineMatchEnded({"Map_08", 1, true, 12, 0});
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(6), 37) << "reached: nothing more";
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Size(), 1u) << "no mission added by an event";
    // The store keeps the map as "id:value" text, including the part above the target.
    EXPECT_EQ(GameMaster::Prefs()->GetString("list_daily_mission_value", ""), "6:37");
    GameMaster::ChangeDailyMissionState(17, 3);
    // Changing the state of a mission outside the set must not add it.
    EXPECT_FALSE(GameMaster::ListDailyMissionState().Contains(17));
}

// One event that advances each mission kind the generator can draw, mission 9 included.
const std::map<std::int32_t, std::function<void()>>& Events() {
    // Built on the first call and then shared. A mission that the generator starts to draw needs
    // an entry here, or EveryDrawnMissionCanBeCompleted stops at its lookup.
    static const std::map<std::int32_t, std::function<void()>> events = [] {
        std::map<std::int32_t, std::function<void()>> table;
        const std::map<std::int32_t, const char*> maps = {{17, "Map_08"}, {19, "Map_04"}, {26, "Map_11"},
                                                          {28, "Map_21"}, {29, "Map_15"}, {30, "Map_16"}};
        for (const int id : {2, 3, 4, 5, 6, 8}) {
            // One won match serves all six: it adds 1 to missions 2 to 5, 5 to mission 6 and 3 to
            // mission 8.
            table[id] = [] { DailyMissionEvents::OnlineMatchEnded({"Map_01", 2, true, 5, 3}); };
        }
        for (const auto& [id, map] : maps) {
            // The pointer is copied into the closure because the local map is gone once the table
            // is built. The string literal it points to lives as long as the program.
            table[id] = [map = map] { DailyMissionEvents::OnlineMatchEnded({map, 1, false, 0, 0}); };
        }
        table[9] = [] { DailyMissionEvents::ShopVideoWatched(); };
        table[10] = [] { DailyMissionEvents::OfflineGameEnded(9); };
        // A result of 0 is enough, since mission 25 counts finished games and only mission 10 adds
        // the amount.
        table[25] = [] { DailyMissionEvents::OfflineGameEnded(0); };
        table[11] = [] { DailyMissionEvents::FriendRequestSent(); };
        table[12] = [] { DailyMissionEvents::ItemBought(); };
        table[13] = [] { DailyMissionEvents::InvitationSent(); };
        table[14] = [] { DailyMissionEvents::ItemUpgraded(); };
        table[15] = table[16] = [] { DailyMissionEvents::PlayedWithFriend(); };
        table[20] = [] { DailyMissionEvents::OnlineKill(4); };
        table[21] = [] { DailyMissionEvents::OnlineKill(0); };
        table[22] = [] { DailyMissionEvents::OnlineKill(3); };
        table[23] = [] { DailyMissionEvents::OnlineKill(2); };
        table[24] = [] { DailyMissionEvents::DeathmatchStarted(); };
        return table;
    }();
    return events;
}

TEST_F(DailyMissionDayTest, EveryDrawnMissionCanBeCompleted) {
    // The levels fall on both sides of the thresholds where candidates and targets change, giving
    // 8 * 25 = 200 sets.
    for (const std::int32_t level : {1, 4, 5, 6, 12, 16, 25, 80}) {
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(::testing::Message() << "level " << level << " seed " << seed);
            std::mt19937 random(seed);
            const DailyMissionSet set = DrawDailyMissionSet(level, true, random);
            // All three maps are replaced before the first event, since an event reads state,
            // value and target of the same mission together.
            GameMaster::SetListDailyMissionState(set.state);
            GameMaster::SetListDailyMissionValue(set.value);
            GameMaster::SetListDailyMissionTarget(set.target);
            // Walks the local set rather than the hub's maps, which the events change during the
            // loop.
            for (const auto& [id, target] : set.target) {
                // Already at its target when drawn, so it has no entry in Events().
                if (id == 1) continue;
                const auto event = Events().find(id);
                ASSERT_NE(event, Events().end()) << "no event raises mission " << id;
                // The cap of 100 turns a mission that never advances into a failed check instead
                // of an endless loop. A target of 30 for mission 6 takes six events at 5 each. The
                // loop may not run at all when an earlier mission's event has already finished
                // this one.
                for (int n = 0; n < 100 && ShownDailyMissionState(id) != 2; ++n) event->second();
                EXPECT_EQ(ShownDailyMissionState(id), 2) << id;
            }
        }
    }
}

TEST(DailyMissionTable, RowTextsShowTheTargetAndTheProgress) {
    // The row texts come from the loaded language, so the test stops here if loading reports a
    // problem.
    ASSERT_FALSE(Localize::loadLanguage(1).has_value());
    // The login mission has no progress part, unlike the rows below.
    EXPECT_EQ(DailyMissionTable::Description(1, 1, 1), "Log in today");
    EXPECT_EQ(DailyMissionTable::Description(2, 1, 0), "Play an online match   ( <color=red>0/1</color> )");
    // The shown progress is capped at the target, so 37 of 30 reads 30/30. The colour turns from
    // red to lime once the target is reached.
    EXPECT_EQ(DailyMissionTable::Description(6, 30, 37),
              "Kill 30 enemies in online matches   ( <color=lime>30/30</color> )");
    EXPECT_EQ(DailyMissionTable::Description(11, 4, 1),
              "Send 4 friend requests   ( <color=red>1/4</color> )");
    EXPECT_EQ(DailyMissionTable::IconSprite(17), "DailyMissionIcon/17");
    // Rewards: every kind pays 10 activity points.
    for (std::int32_t id = 1; id <= 30; ++id) EXPECT_EQ(DailyMissionTable::Bonus(id).activity, 10) << id;
    EXPECT_EQ(DailyMissionTable::Bonus(9).coin, 30);
    EXPECT_EQ(DailyMissionTable::Bonus(5).coin, 20);
    EXPECT_EQ(DailyMissionTable::Bonus(12).exp, 10);
    // An id past the last mission yields an empty reward, so a lookup with an unknown id pays no
    // coins.
    EXPECT_EQ(DailyMissionTable::Bonus(31).coin, 0);
}

}  // namespace
}  // namespace sf
