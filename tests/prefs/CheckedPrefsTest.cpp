// The checked store: the stored triple exactly as other builds read it, and every
// way a value can be damaged or moved reading back as the caller's default.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "TemporaryFolder.h"
#include "TestSecrets.h"
#include "base/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "session/CheckedPrefs.h"

namespace sf {
namespace {

using test::MakeTestSecrets;
using test::TemporaryFolder;

// Part of the hashed text, so the check constants below hold for this id alone.
constexpr std::string_view kDevice = "device-1";

// MD5 of "int_" + "device-1" + fixed text + "_" + mix-in i + "_-250", worked out
// outside this code base (md5sum) for each index.
constexpr const char* kCheckOfMinus250[4] = {
    "92e4de863da260bdbee98279c761ba15", "4bcc92c3c43742c554434469062908c0",
    "08ae071e252ed038ec238ffa6af8de4e", "a0272cef95a6f9aa7653bc24d630fd0e"};
// The same for the text "Joueur é" (UTF-8) with the type word "string".
constexpr const char* kCheckOfJoueur[4] = {
    "92cec2f0ca6f2f342383615b75b68d39", "38bf0461cfb216053128c3c34101b06a",
    "11df6e90b63bd30d56c03e1bf7232e04", "45a2066629fca5166f79ef252aa48f33"};

TEST(CheckedPrefs, StoresValueCheckAndIndexInTheFixedFormat) {
    // The seed influences which of the four mix-ins is used. The test does not assume which one a
    // seed yields; it reads the stored index and compares with the constant for that index.
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        MemoryPreferenceStore store;
        CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), seed);
        ASSERT_TRUE(prefs.SetInt("user_coin", -250));
        // The two escaped bytes are the UTF-8 form of é, which keeps the text independent of the
        // encoding of the source file.
        ASSERT_TRUE(prefs.SetString("user_name", "Joueur \xC3\xA9"));

        EXPECT_EQ(store.GetInt("user_coin"), -250);
        // A missing index turns into -1 and fails the range assertions. Those must come before the
        // array lookup, which would otherwise read out of bounds.
        const std::int32_t coinIndex = store.GetInt("user_coin_used_key").value_or(-1);
        ASSERT_GE(coinIndex, 0);
        ASSERT_LE(coinIndex, 3);
        EXPECT_EQ(store.GetString("user_coin_encryption_check"), kCheckOfMinus250[coinIndex]);

        EXPECT_EQ(store.GetString("user_name"), "Joueur \xC3\xA9");
        const std::int32_t nameIndex = store.GetInt("user_name_used_key").value_or(-1);
        ASSERT_GE(nameIndex, 0);
        ASSERT_LE(nameIndex, 3);
        EXPECT_EQ(store.GetString("user_name_encryption_check"), kCheckOfJoueur[nameIndex]);

        // Reading back through the checked layer closes the circle: 100 here would mean that the
        // value's own check was refused.
        EXPECT_EQ(prefs.GetInt("user_coin", 100), -250);
        EXPECT_EQ(prefs.GetString("user_name", ""), "Joueur \xC3\xA9");
    }
}

TEST(CheckedPrefs, NeverWrittenKeyReadsAsTheDefault) {
    MemoryPreferenceStore store;
    const CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 1);
    EXPECT_EQ(prefs.GetInt("user_coin", 100), 100);
    EXPECT_EQ(prefs.GetInt("user_exp", 0), 0);
    // The default comes back unchanged, even when it is a formatted text and not an empty one.
    EXPECT_EQ(prefs.GetString("user_list_mission", "101:0"), "101:0");
    // A bare 0 with no check is not a stored 0.
    store.SetInt("user_level", 0);
    EXPECT_EQ(prefs.GetInt("user_level", 1), 1);
}

TEST(CheckedPrefs, SameValueTwiceMayStoreDifferentChecksBothValid) {
    MemoryPreferenceStore store;
    CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 7);
    std::set<std::string> checks;
    // Stops once two different checks have been seen. The limit of 32 writes keeps the test finite
    // if the index never changes.
    for (int write = 0; write < 32 && checks.size() < 2; ++write) {
        ASSERT_TRUE(prefs.SetInt("user_coin", 500));
        checks.insert(store.GetString("user_coin_encryption_check").value_or(""));
        // Read after each write, so a check made with either index has to be accepted.
        EXPECT_EQ(prefs.GetInt("user_coin", 100), 500);
    }
    EXPECT_EQ(checks.size(), 2u);
}

TEST(CheckedPrefs, ChangedEntriesReadAsTheDefault) {
    // A named change applied directly to the store, behind the back of CheckedPrefs. A plain
    // function pointer is enough because the lambdas capture nothing.
    struct Tamper {
        const char* name;
        void (*apply)(MemoryPreferenceStore&);
    };
    const Tamper tampers[] = {
        {"value raised", [](MemoryPreferenceStore& s) { s.SetInt("user_coin", 999999); }},
        {"value stored as text", [](MemoryPreferenceStore& s) { s.SetString("user_coin", "500"); }},
        {"check changed", [](MemoryPreferenceStore& s) { s.SetString("user_coin_encryption_check", "0"); }},
        {"check upper case",
         [](MemoryPreferenceStore& s) {
             // Uppercase hex digits stand for the same number, so this case requires the check to
             // be compared as exact text. The cast to unsigned char is needed because toupper is
             // undefined for negative values other than EOF.
             std::string check = s.GetString("user_coin_encryption_check").value_or("");
             for (char& c : check) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             s.SetString("user_coin_encryption_check", check);
         }},
        {"check removed", [](MemoryPreferenceStore& s) { s.DeleteKey("user_coin_encryption_check"); }},
        {"index moved",
         [](MemoryPreferenceStore& s) {
             // The modulo wraps 3 to 0, so the index stays valid and the value is refused because
             // its check belongs to another mix-in. The two cases after this one cover indexes out
             // of range.
             s.SetInt("user_coin_used_key", (s.GetInt("user_coin_used_key").value_or(0) + 1) % 4);
         }},
        {"index 4", [](MemoryPreferenceStore& s) { s.SetInt("user_coin_used_key", 4); }},
        {"index -1", [](MemoryPreferenceStore& s) { s.SetInt("user_coin_used_key", -1); }},
    };
    for (const Tamper& tamper : tampers) {
        SCOPED_TRACE(tamper.name);
        // A new store for each case, so one change cannot hide the effect of the next.
        MemoryPreferenceStore store;
        CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 3);
        ASSERT_TRUE(prefs.SetInt("user_coin", 500));
        tamper.apply(store);
        // 500 was written, so 100 can only be the default.
        EXPECT_EQ(prefs.GetInt("user_coin", 100), 100);
    }
}

TEST(CheckedPrefs, EditInTheDatabaseFileReadsAsTheDefault) {
    TemporaryFolder folder{"squadfall-prefs"};
    const auto file = folder.Path() / "preferences.db";
    {
        SqlitePreferenceStore store(file);
        CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 5);
        prefs.SetInt("user_coin", 500);
        prefs.SetInt("user_level", 12);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // Changes the value alone; the check and index entries of user_coin keep what was written for
    // 500.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE prefs SET value = 999999 WHERE key = 'user_coin'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    SqlitePreferenceStore store(file);
    const CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 5);
    // Proves that the edit reached the file, so the default on the next line comes from the check
    // and not from a failed update.
    EXPECT_EQ(store.GetInt("user_coin"), 999999);
    EXPECT_EQ(prefs.GetInt("user_coin", 100), 100);
    // Each value carries its own check, so a damaged coin entry leaves the level readable.
    EXPECT_EQ(prefs.GetInt("user_level", 1), 12);
}

TEST(CheckedPrefs, StoreCopiedFromAnotherDeviceReadsAsDefaults) {
    TemporaryFolder folder{"squadfall-prefs"};
    const auto file = folder.Path() / "preferences.db";
    {
        SqlitePreferenceStore store(file);
        CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 5);
        prefs.SetInt("user_coin", 5000);
        prefs.SetString("user_id", "12345");
    }
    const auto copy = folder.Path() / "other-device" / "preferences.db";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(file, copy);

    SqlitePreferenceStore copied(copy);
    const CheckedPrefs otherDevice(copied, "device-2", MakeTestSecrets(), 5);
    EXPECT_EQ(otherDevice.GetInt("user_coin", 100), 100);
    EXPECT_EQ(otherDevice.GetString("user_id", ""), "");
    // The control case: the same copy still reads 5000 under the first device id, so the defaults
    // above are due to the id and not to an incomplete copy.
    const CheckedPrefs sameDevice(copied, kDevice, MakeTestSecrets(), 5);
    EXPECT_EQ(sameDevice.GetInt("user_coin", 100), 5000);
}

TEST(CheckedPrefs, WithoutSecretsRefusesWritesAndKeepsStoredValues) {
    MemoryPreferenceStore store;
    CheckedPrefs real(store, kDevice, MakeTestSecrets(), 1);
    real.SetInt("user_coin", 700);

    // One character less gives a mix-in of the wrong length. Such a set has to count as no secrets
    // at all, not as three usable mix-ins.
    PreferenceSecrets shortened = MakeTestSecrets();
    shortened.mixIns[2].pop_back();
    for (const std::optional<PreferenceSecrets>& secrets :
         {std::optional<PreferenceSecrets>(), std::optional(shortened)}) {
        LogCapture log;
        CheckedPrefs prefs(store, kDevice, secrets, 1);
        EXPECT_FALSE(prefs.HasSecrets());
        // Without secrets a check cannot be worked out, so even an intact value reads as the
        // default.
        EXPECT_EQ(prefs.GetInt("user_coin", 100), 100);
        EXPECT_FALSE(prefs.SetInt("user_coin", 1));
        EXPECT_FALSE(log.Errors().empty());
        // The log must report the refusal without quoting any part of a mix-in.
        for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("mixin-"), std::string::npos) << line;
    }
    // The refused writes left value, check and index as they were, so the first instance still
    // reads 700.
    EXPECT_EQ(real.GetInt("user_coin", 100), 700);
}

TEST(CheckedPrefs, BatchOfValuesLandsTogetherOrNotAtAll) {
    MemoryPreferenceStore store;
    CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 1);
    ASSERT_TRUE(prefs.SetValues({{"user_coin", 40}, {"list_user_item", std::string("1101:1,1102:1")}}));
    EXPECT_EQ(prefs.GetInt("user_coin", 100), 40);
    EXPECT_EQ(prefs.GetString("list_user_item", ""), "1101:1,1102:1");

    CheckedPrefs withoutSecrets(store, kDevice, std::nullopt, 1);
    // Had either entry been written, one of the two reads below would no longer return its earlier
    // value.
    EXPECT_FALSE(withoutSecrets.SetValues({{"user_coin", 0}, {"list_user_item", std::string("")}}));
    EXPECT_EQ(prefs.GetInt("user_coin", 100), 40);
    EXPECT_EQ(prefs.GetString("list_user_item", ""), "1101:1,1102:1");
}

TEST(CheckedPrefs, DeleteAllWipesEveryEntry) {
    MemoryPreferenceStore store;
    CheckedPrefs prefs(store, kDevice, MakeTestSecrets(), 1);
    prefs.SetInt("user_coin", 700);
    // Written past the checked layer, so it has no check or index. DeleteAll must remove it too,
    // which means it clears the whole store and not just the entries CheckedPrefs wrote.
    store.SetString("unchecked", "x");
    ASSERT_TRUE(prefs.DeleteAll());
    EXPECT_FALSE(store.HasKey("user_coin"));
    EXPECT_FALSE(store.HasKey("user_coin_used_key"));
    EXPECT_FALSE(store.HasKey("unchecked"));
    EXPECT_EQ(prefs.GetInt("user_coin", 100), 100);
}

}  // namespace
}  // namespace sf
