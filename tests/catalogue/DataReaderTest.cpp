// The item and level file readers: the exact line formats, and what happens to
// lines and files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/Log.h"
#include "session/ItemDataReader.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf {
namespace {

// A valid record that the tests place beside bad input to show that it survives. Its NextLevel is
// its own level, so it names an existing record and adds no error of its own.
constexpr std::string_view kRifle =
    "id=1101#Level=1#Name=M4#Price=0#Damage=20#FireRate=600#BulletNumber=30#NextLevel=1";

TEST(ItemDataReaderTest, ReadsTheFieldsAsTheFileGivesThem) {
    // The text mixes padding, a second "=" inside a value, an unknown key, a CRLF ending and a
    // blank line, and both records must still load. NextLevel=2 has no record here, but that does
    // not drop the rifle.
    const ItemCatalogue catalogue = ParseItemInfo(
        "  id=1101#Level=1#Name= M4 Carbine "
        "#Desc=a=b#PrefabLocate=Weapons/M4#LevelUnlock=2#Price=0#Accuracy=300"
        "#BulletNumber=30#FireRate=600#Capacity=150#Damage=20#Cooldown=0#RestoreHp=0#PriceUpgrade=150#"
        "NextLevel=2"
        "#UnlockByAds=3#HaveTrial=1#Colour=red\r\n"
        "\n"
        "id=2201#Level=1#RestoreHp=30#Cooldown=25\n",
        "test");
    const Item rifle = catalogue.GetItemInfo(1101, 1);
    EXPECT_EQ(rifle.Name, "M4 Carbine") << "values are trimmed";
    EXPECT_EQ(rifle.Desc, "a=b") << "split at the first \"=\"";
    EXPECT_EQ(rifle.PrefabLocate, "Weapons/M4");
    EXPECT_EQ(rifle.LevelUnlock, 2);
    EXPECT_EQ(rifle.Accuracy, 300);
    EXPECT_EQ(rifle.Capacity, 150);
    EXPECT_EQ(rifle.PriceUpgrade, 150);
    EXPECT_EQ(rifle.UnlockByAds, 3);
    EXPECT_EQ(rifle.HaveTrial, 1);
    const Item restore = catalogue.GetItemInfo(2201, 1);
    EXPECT_EQ(restore.Name, "") << "missing fields are empty or 0";
    EXPECT_EQ(restore.Price, 0);
    EXPECT_EQ(restore.RestoreHp, 30);
    // 2201 * 10 + 1 = 22011. The key leaves one digit for the level, which is why levels stop at
    // 9: id 1102 with level 10 would give 11030, the same as id 1103 with level 0.
    EXPECT_EQ(catalogue.ListItemInfo().count(22011), 1u) << "keyed by id x 10 + level";
}

TEST(ItemDataReaderTest, SpacesAroundTheEqualsSignAndTheHashAreAccepted) {
    LogCapture log;
    const ItemCatalogue catalogue = ParseItemInfo(
        "id = 1101 # Level = 1 # Name = M4 Carbine # Damage =20# FireRate= 600 #\tBulletNumber\t=\t30\n",
        "ItemData");
    // The message after << is only evaluated when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    const Item rifle = catalogue.GetItemInfo(1101, 1);
    EXPECT_EQ(rifle.Level, 1);
    EXPECT_EQ(rifle.Name, "M4 Carbine");
    EXPECT_EQ(rifle.Damage, 20);
    EXPECT_EQ(rifle.FireRate, 600);
    EXPECT_EQ(rifle.BulletNumber, 30);
}

TEST(ItemDataReaderTest, AMalformedLineIsSkippedWithAnErrorNamingItAndTheRestLoads) {
    // Each case pairs one bad line with a fragment its error must contain. Spaces are trimmed at
    // the ends of a value only, so "2 0" is not read as 20, and 99999999999 is refused because it
    // is beyond the 32-bit maximum of 2147483647. The last case is well formed but repeats the id
    // and level of the first line.
    const struct {
        std::string_view line;
        std::string_view problem;
    } cases[] = {
        {"id=1102#Level=1#Damage=twenty#FireRate=600#BulletNumber=30", "\"Damage\" is not a decimal integer"},
        {"id=1102#Level=1#Damage=2 0#FireRate=600#BulletNumber=30", "\"Damage\" is not a decimal integer"},
        {"id=1102 # Level=1 # Damage = 2 0 # FireRate=600#BulletNumber=30",
         "\"Damage\" is not a decimal integer"},
        {"id=1102 # Level 1 # Damage=20#FireRate=600#BulletNumber=30", "has no \"=\""},
        {"id=1102#Level=1#Damage=99999999999#FireRate=600#BulletNumber=30", "not a decimal integer"},
        {"id=1102#Level#Damage=20#FireRate=600#BulletNumber=30", "has no \"=\""},
        {"id=1102#Level=0#Damage=20#FireRate=600#BulletNumber=30", "outside 1..9"},
        {"id=1102#Level=10#Damage=20#FireRate=600#BulletNumber=30", "outside 1..9"},
        {"id=9901#Level=1#Damage=20", "known item kind"},
        {"id=1102#Level=1#Damage=20#FireRate=0#BulletNumber=30", "\"FireRate\" must be above 0"},
        {"id=1102#Level=1#Price=-5#Damage=20#FireRate=600#BulletNumber=30", "negative"},
        {"id=2202#Level=1#Cooldown=20", "\"RestoreHp\" must be above 0"},
        {"id=1101#Level=1#Damage=99#FireRate=600#BulletNumber=30", "already given on line 1"},
    };
    for (const auto& [line, problem] : cases) {
        LogCapture log;
        const ItemCatalogue catalogue =
            ParseItemInfo(std::string(kRifle) + "\n" + std::string(line) + "\n", "ItemData");
        // Exactly one error is required for each bad line. The check is an ASSERT because the
        // lines below index the first error.
        ASSERT_EQ(log.Errors().size(), 1u) << line;
        EXPECT_NE(log.Errors()[0].find("ItemData line 2"), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find(problem), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(catalogue.ListItemInfo().size(), 1u) << line;
        // The duplicate line carries Damage=99, so 20 here shows that it did not overwrite the
        // first record.
        EXPECT_EQ(catalogue.GetItemInfo(1101, 1).Damage, 20) << "the first line stands";
    }
}

// A dangling upgrade is reported, but the item itself stays in the catalogue.
TEST(ItemDataReaderTest, AnUpgradeToAMissingLevelIsReported) {
    LogCapture log;
    const ItemCatalogue catalogue =
        ParseItemInfo("id=1101#Level=1#Damage=20#FireRate=600#BulletNumber=30#NextLevel=2", "ItemData");
    EXPECT_TRUE(log.Contains("upgrades to level 2, which has no record"));
    EXPECT_TRUE(catalogue.CheckItemExistedInDb(1101));
}

TEST(ItemDataReaderTest, AnUnreadableFileIsALoggedErrorAndAnEmptyCatalogue) {
    LogCapture log;
    const ItemCatalogue missing = LoadItemInfo("/nonexistent/squadfall/ItemData.txt");
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_TRUE(log.Contains("catalogue is empty"));
    // A directory exists but has no text to read, so it must end like a missing file: an empty
    // catalogue, whose lookups return a default Item.
    const ItemCatalogue directory = LoadItemInfo(std::filesystem::temp_directory_path());
    EXPECT_TRUE(directory.IsEmpty());
    EXPECT_EQ(directory.GetItemInfo(1101, 1), Item{});
}

TEST(ItemDataReaderTest, BinaryGarbageNeverCrashesTheReader) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so every run
    // parses the same bytes.
    std::mt19937 random(5);
    std::string text;
    for (int i = 0; i < 4000; ++i) text.push_back(static_cast<char>(random() % 256));
    // The leading newline ends whatever garbage line came before, so the good record starts on a
    // line of its own.
    text += "\n" + std::string(kRifle) + "\n";
    LogCapture log;
    const ItemCatalogue catalogue = ParseItemInfo(text, "garbage");
    EXPECT_TRUE(catalogue.CheckItemExistedInDb(1101));
}

TEST(LevelInfoReaderTest, ReadsNamedFieldsAndKeepsDefaultsForTheRest) {
    LogCapture log;
    const LevelInfo onlyNext = ParseLevelInfo(7, "ExpNextLevel=40\n", "level_007");
    EXPECT_EQ(onlyNext.Level, 7);
    EXPECT_EQ(onlyNext.ExpNextLevel, 40);
    // MultiExp falls back to 1, while the other absent fields checked here fall back to 0.
    EXPECT_EQ(onlyNext.MultiExp, 1);
    EXPECT_EQ(onlyNext.HpMax, 0);
    EXPECT_EQ(onlyNext.BonusLevelUp, 0);
    // The number is padded with zeros to three digits: 7 becomes 007, and 100 stays as it is.
    EXPECT_EQ(GetLevelFileName(7), "level_007");
    EXPECT_EQ(GetLevelFileName(100), "level_100");

    const LevelInfo full = ParseLevelInfo(
        2, "  HpMax =120\r\nSpeed=101\nColour=red\n# a note\nMultiExp=3\nMaxBonusCoin=42\nExpStartLevel=40\n",
        "f");
    EXPECT_EQ(full.HpMax, 120) << "names are trimmed";
    EXPECT_EQ(full.Speed, 101);
    EXPECT_EQ(full.MultiExp, 3);
    EXPECT_EQ(full.MaxBonusCoin, 42);

    // Drops whatever the parses above logged, so the next check covers only the spaced text.
    log.Clear();
    const LevelInfo spaced =
        ParseLevelInfo(4, "ExpStartLevel = 105\nExpNextLevel =\t200 \r\nHpMax= 130\n", "f");
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(spaced.ExpStartLevel, 105) << "values are trimmed too";
    EXPECT_EQ(spaced.ExpNextLevel, 200);
    EXPECT_EQ(spaced.HpMax, 130);
}

TEST(LevelInfoReaderTest, AMalformedLineIsRejectedAndItsFieldKeepsTheDefault) {
    const struct {
        std::string_view line;
        std::string_view problem;
    } cases[] = {
        {"HpMax=lots", "not a decimal integer"},
        {"HpMax=-1", "negative"},
        {"HpMax = 1 20", "not a decimal integer"},
        {"HpMax = ", "not a decimal integer"},
        {"HpMax=0", "must be above 0"},
        {"HpMax 100", "no \"=\""},
        {"ExpNextLevel=50", "already given"},
    };
    for (const auto& [line, problem] : cases) {
        LogCapture log;
        // The bad line sits between two good ones, which shows that the line before it keeps its
        // value and the line after it is still read.
        const LevelInfo info =
            ParseLevelInfo(3, "ExpNextLevel=40\n" + std::string(line) + "\nSpeed=100\n", "level_003");
        ASSERT_EQ(log.Errors().size(), 1u) << line;
        EXPECT_NE(log.Errors()[0].find("level_003 line 2"), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find(problem), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(info.HpMax, 0);
        EXPECT_EQ(info.ExpNextLevel, 40);
        EXPECT_EQ(info.Speed, 100) << "later lines still count";
    }
}

TEST(LevelInfoReaderTest, AMissingFileGivesTheDefaultsAndABrokenLadderIsReported) {
    LogCapture log;
    // The level number comes from the argument, so it is set even when there is no file.
    const LevelInfo missing = LoadLevelInfo(5, "/nonexistent/squadfall/Level");
    EXPECT_EQ(missing.Level, 5);
    EXPECT_EQ(missing.MultiExp, 1);
    EXPECT_TRUE(log.Contains("level 5 is missing"));

    // Each level must start where the one before ends. Level 1 ends at 40 and level 2 starts at
    // 45, so 40 to 44 would belong to no level.
    LevelInfo first{.Level = 1, .ExpStartLevel = 0, .ExpNextLevel = 40};
    LevelInfo gap{.Level = 2, .ExpStartLevel = 45, .ExpNextLevel = 90};
    EXPECT_FALSE(LevelInfoTable({first, gap}).CheckLadder());
    EXPECT_TRUE(log.Contains("Level 2 starts at 45 exp but level 1 ends at 40"));
    gap.ExpStartLevel = 40;
    const LevelInfoTable table({first, gap});
    EXPECT_TRUE(table.CheckLadder());
    // A level's end already belongs to the next level: 39 is level 1 and 40 is level 2. Experience
    // beyond the last end, 90, stays at the last level.
    EXPECT_EQ(table.FindLevelForExp(39), 1);
    EXPECT_EQ(table.FindLevelForExp(40), 2);
    EXPECT_EQ(table.FindLevelForExp(100000), 2);
}

}  // namespace
}  // namespace sf
