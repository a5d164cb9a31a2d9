// The mission record reader and the progress rules of a clear: stars, rewards,
// the stored score list and the unlock value.
#include <gtest/gtest.h>

#include "offline/MissionInfo.h"
#include "offline/MissionProgress.h"
#include "base/Log.h"

namespace sf {
namespace {

// Feeds literal records and score strings to the mission parsers and progress functions, with no
// engine, map or preference store. The record tests share kMission, whose padded key, line without
// an equals sign and unknown key try the reader's tolerance. Positions stay text in the record
// until ParseMissionVector or ParseSpawnPoints turns them into numbers. The progress tests follow
// a clear from star count to reward, then through reading, updating and writing the score list.
constexpr const char* kMission =
    "MapId=Map_Zombie_02\n ZombieNumber =30\nMaxZombieOnMap=6\nZombieHp=200\nZombieDamage=10\nBonusExp=50\n"
    "BonusGold=40\nBonusExpUnlock=100\nBonusGoldUnlock=80\nUnlockNextMission=203\nPlayerStartPos=1,0.5,-2\n"
    "PlayerStartRot=0,90,0\nComment line without equals\nOther=7\nListSpawPos=1,0,1;2,0,2\n";

// The id 202 comes from the caller, since the text has no key for it. The third argument decides
// whether the spawn list is kept, so the same text is read once with it and once without.
TEST(MissionInfoTest, ReadsEveryKeyAndIgnoresOthers) {
    const MissionInfo info = ReadMissionInfo(kMission, 202, true, "test");
    EXPECT_EQ(info.MissionId, 202);
    EXPECT_EQ(info.MapId, "Map_Zombie_02");
    EXPECT_EQ(info.ZombieNumber, 30);
    EXPECT_EQ(info.MaxZombieOnMap, 6);
    EXPECT_EQ(info.ZombieHp, 200);
    EXPECT_EQ(info.ZombieDamage, 10);
    EXPECT_EQ(info.BonusExp, 50);
    EXPECT_EQ(info.BonusGold, 40);
    EXPECT_EQ(info.BonusExpUnlock, 100);
    EXPECT_EQ(info.BonusGoldUnlock, 80);
    EXPECT_EQ(info.UnlockNextMission, 203);
    EXPECT_EQ(info.PlayerStartPos, "1,0.5,-2");
    EXPECT_EQ(info.ListSpawPos, "1,0,1;2,0,2");
    EXPECT_TRUE(ReadMissionInfo(kMission, 202, false, "test").ListSpawPos.empty())
        << "positions only on request";
}

// Puts a carriage return before each line feed. A reader that split on the line feed alone would
// leave the return at the end of the value, and MapId would no longer equal "Map_Zombie_02".
TEST(MissionInfoTest, CrlfLinesReadTheSameMap) {
    std::string crlf;
    for (const char c : std::string(kMission)) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const MissionInfo info = ReadMissionInfo(crlf, 202, true, "test");
    EXPECT_EQ(info.MapId, "Map_Zombie_02");
    EXPECT_EQ(info.UnlockNextMission, 203);
    EXPECT_EQ(ParseSpawnPoints(info.ListSpawPos).size(), 2u);
    EXPECT_TRUE(ParseMissionVector(info.PlayerStartPos).has_value());
}

// A word and an empty value both leave the field at zero, and the record is still returned. A
// caller therefore can't tell a bad number from a real zero by the field alone.
TEST(MissionInfoTest, BadNumbersStayZeroAndAreLogged) {
    const LogCapture capture;
    const MissionInfo info =
        ReadMissionInfo("ZombieNumber=ten\nZombieHp=\n", 101, true, "Data/Mission/mission_101");
    EXPECT_EQ(info.ZombieNumber, 0);
    EXPECT_EQ(info.ZombieHp, 0);
    EXPECT_TRUE(capture.Contains("Data/Mission/mission_101:1"));
}

TEST(MissionInfoTest, ResourcePathAndVectors) {
    EXPECT_EQ(MissionResourcePath(101), "Data/Mission/mission_101");
    // The number is padded to three digits, so 7 becomes 007.
    EXPECT_EQ(MissionResourcePath(7), "Data/Mission/mission_007");
    struct Case {
        const char* text;
        bool isRead;
    };
    // Spaces around a number and exponents are accepted, but there must be exactly three finite
    // components. 1e39 is a valid decimal but exceeds the largest float, about 3.4e38, so it is
    // refused like "inf".
    for (const Case& c : {Case{"1,2,3", true}, Case{" 1.5 , -2 ,3e1", true}, Case{"1,2", false},
                          Case{"1,2,3,4", false}, Case{"nan,0,0", false}, Case{"inf,0,0", false},
                          Case{"1e39,0,0", false}, Case{"", false}, Case{"a,b,c", false}}) {
        EXPECT_EQ(ParseMissionVector(c.text).has_value(), c.isRead) << c.text;
    }
    // Bad pieces are dropped one by one without losing the rest. Of the eight pieces, two are
    // empty, one has two components, one has four and one starts with a letter, which leaves 1,0,1
    // then 3,0,3 then 5,0,5. Index 1 is therefore the fourth piece of the text.
    const auto points = ParseSpawnPoints("1,0,1;;2,0;3,0,3;x,0,0;4,0,4,4;5,0,5;");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1], (Vector3{3, 0, 3}));
    EXPECT_TRUE(ParseSpawnPoints("").empty());
    EXPECT_TRUE(ParseSpawnPoints(";;;").empty());
}

TEST(MissionProgressTest, StarsTable) {
    struct Case {
        float hp;
        int headshots, total, stars;
    };
    for (const Case& c : {Case{0.75f, 11, 30, 3}, Case{0.75f, 10, 30, 2}, Case{0.4f, 29, 30, 1},
                          Case{0.7f, 11, 30, 3}, Case{0.69f, 30, 30, 2}, Case{0.5f, 0, 30, 2},
                          Case{0.49f, 0, 30, 1}, Case{1.0f, 1, 2, 3}, Case{1.0f, 0, 2, 2}}) {
        EXPECT_EQ(MissionStars(c.hp, c.headshots, c.total), c.stars) << c.hp << " " << c.headshots;
    }
}

// The unlock bonus needs both conditions: the mission is the newest unlocked and has no stars yet.
// The first case pays 100 * 2 exp and 200 * 2 coins. With unlock 106, or with one star already
// stored, the ordinary bonus applies, 10 * 3 and 20 * 3.
TEST(MissionProgressTest, RewardsOfTheNewestAndOfRepeatedClears) {
    MissionInfo mission;
    mission.MissionId = 105;
    mission.BonusExp = 10;
    mission.BonusGold = 20;
    mission.BonusExpUnlock = 100;
    mission.BonusGoldUnlock = 200;
    struct Case {
        int unlock, starsBefore, stars, exp, coin;
    };
    for (const Case& c : {Case{105, 0, 2, 200, 400}, Case{106, 0, 3, 30, 60}, Case{105, 1, 3, 30, 60},
                          Case{110, 3, 1, 10, 20}}) {
        const MissionReward reward = ClearReward(mission, c.unlock, c.starsBefore, c.stars);
        EXPECT_EQ(reward.exp, c.exp) << c.unlock << "/" << c.starsBefore;
        EXPECT_EQ(reward.coin, c.coin) << c.unlock << "/" << c.starsBefore;
    }
}

// The steps build on one list. 102 rises from 1 to 3 in its place, a worse result leaves 101 at 2,
// and the unknown 103 is appended. A mission that is not in the list reads as zero stars.
TEST(MissionProgressTest, ScoreListKeepsOrderAndBestStars) {
    MissionScores scores = ReadMissionScores("101:2,102:1");
    RecordMissionStars(scores, 102, 3);
    EXPECT_EQ(WriteMissionScores(scores), "101:2,102:3");
    RecordMissionStars(scores, 101, 1);
    EXPECT_EQ(WriteMissionScores(scores), "101:2,102:3");
    RecordMissionStars(scores, 103, 1);
    EXPECT_EQ(WriteMissionScores(scores), "101:2,102:3,103:1");
    EXPECT_EQ(StarsOf(scores, 102), 3);
    EXPECT_EQ(StarsOf(scores, 109), 0);
}

// Each stored string is read and written back, so the second column is what survives. An entry
// without a colon, with a missing or non-numeric part, with three parts or with an id too large
// for 32 bits is dropped alone. Duplicates merge: 102 keeps its first position and the best of 1,
// 3 and 2. Zero stars is a valid entry and is kept.
TEST(MissionProgressTest, RestoredScoreListSkipsWhatItCannotRead) {
    const LogCapture capture;
    struct Case {
        const char* stored;
        const char* read;
    };
    for (const Case& c :
         {Case{"101:0", "101:0"}, Case{"", ""}, Case{"101:2,junk,102:x,:3,103:1", "101:2,103:1"},
          Case{"102:1,101:3,102:3,102:2", "102:3,101:3"}, Case{"101:1:2,104:2,,", "104:2"},
          Case{"99999999999:1,105:2", "105:2"}}) {
        EXPECT_EQ(WriteMissionScores(ReadMissionScores(c.stored)), c.read) << c.stored;
    }
}

// Values below 101 are raised to it, so an absent unlock value read as 0 still opens the first
// mission. Larger values pass unchanged.
TEST(MissionProgressTest, UnlockBelowTheFirstMissionReadsAsTheFirst) {
    EXPECT_EQ(ReadUnlockMission(0), 101);
    EXPECT_EQ(ReadUnlockMission(-5), 101);
    EXPECT_EQ(ReadUnlockMission(100), 101);
    EXPECT_EQ(ReadUnlockMission(101), 101);
    EXPECT_EQ(ReadUnlockMission(205), 205);
}

}  // namespace
}  // namespace sf
