// The preference store contract, run against the SQLite store and the in-memory
// one, plus what only the file store does: survive a reopen, keep a write-ahead
// journal, and move a damaged file aside instead of overwriting it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>

#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/SqlitePreferenceStore.h"

namespace sf {
namespace {

using test::ReadWholeFile;
using test::TemporaryFolder;

// 2026-01-02 03:04:05 UTC, so moved-aside names are known in advance.
std::chrono::system_clock::time_point FixedMoment() {
    // The expected names below end in 20260102T030405, so they match only if the store formats
    // this moment in UTC, whatever zone the machine runs in.
    return std::chrono::system_clock::from_time_t(1767323045);
}

// The temporary stream is flushed and closed at the end of the statement, so a store opened on the
// next line finds every byte. Binary mode keeps newlines and zero bytes as given, and an existing
// file is emptied first.
void WriteAll(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every TEST_P below runs twice, with true for the SQLite store and false for the in-memory one.
// The tests see only the PreferenceStore interface, so one set of expectations binds both.
class PreferenceStoreContract : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            store = std::make_unique<SqlitePreferenceStore>(folder.Path() / "preferences.db");
        } else {
            store = std::make_unique<MemoryPreferenceStore>();
        }
    }

    // Declared before the store, so the store is destroyed first and has let go of its file when
    // the folder goes.
    TemporaryFolder folder{"squadfall-prefs"};
    std::unique_ptr<PreferenceStore> store;
};

TEST_P(PreferenceStoreContract, KeepsKindsDeletesOneOrAll) {
    EXPECT_FALSE(store->GetInt("missing"));
    EXPECT_FALSE(store->HasKey("missing"));
    // The lowest 32-bit integer. It is spelled as a subtraction because 2147483648 does not fit an
    // int, so negating that literal would give a wider type.
    ASSERT_TRUE(store->SetInt("coins", -2147483647 - 1));
    ASSERT_TRUE(store->SetString("name", "Joueur \xC3\xA9"));
    // An empty text is a stored value, not a missing one: the read below must give "" rather than
    // nothing.
    ASSERT_TRUE(store->SetString("empty", ""));
    EXPECT_EQ(store->GetInt("coins"), -2147483647 - 1);
    EXPECT_EQ(store->GetString("name"), "Joueur \xC3\xA9");
    EXPECT_EQ(store->GetString("empty"), "");
    // A key read as the other kind is missing, not converted.
    EXPECT_FALSE(store->GetString("coins"));
    EXPECT_FALSE(store->GetInt("name"));

    // One key holds one value of one kind, so writing a text over the number must remove the
    // number too.
    ASSERT_TRUE(store->SetString("coins", "now a text"));
    EXPECT_FALSE(store->GetInt("coins"));
    EXPECT_EQ(store->GetString("coins"), "now a text");

    // A batch may name a key twice and is applied in order: "a" becomes 1, then 3, and the last
    // write wins.
    ASSERT_TRUE(store->ApplyWrites({{"a", 1}, {"b", std::string("two")}, {"a", 3}}));
    EXPECT_EQ(store->GetInt("a"), 3);
    EXPECT_EQ(store->GetString("b"), "two");

    ASSERT_TRUE(store->DeleteKey("a"));
    // Deleting a key that was never set counts as success, so callers need not check for it first.
    ASSERT_TRUE(store->DeleteKey("never there"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_TRUE(store->HasKey("b"));
    ASSERT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("name"));
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContract, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Becomes the last part of the test name, as in
                             // KeepsKindsDeletesOneOrAll/Sqlite. Such names must be unique and
                             // free of spaces.
                             return info.param ? "Sqlite" : "Memory";
                         });

TEST(SqlitePreferenceStore, SurvivesReopenInWriteAheadJournal) {
    TemporaryFolder folder{"squadfall-prefs"};
    // Nothing in the test creates "data" or "nested", so the store is on disk only if it makes the
    // missing parent folders itself.
    const auto file = folder.Path() / "data" / "nested" / "preferences.db";
    {
        // The inner scope destroys this store before the next one opens, so the values read later
        // can only come from the file.
        SqlitePreferenceStore store(file);
        ASSERT_TRUE(store.IsOnDisk());
        store.SetInt("user_coin", 450);
        store.SetString("user_name", "Player 1234");
    }
    SqlitePreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetInt("user_coin"), 450);
    EXPECT_EQ(reopened.GetString("user_name"), "Player 1234");

    sqlite3* raw = nullptr;
    // A plain connection that sets no mode of its own. Write-ahead mode is recorded in the
    // database file, so what it reports is what the store left there.
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement and is valid only until it is finalized, so it is compared
    // before that.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(raw);
}

TEST(SqlitePreferenceStore, DamagedFileIsMovedAsideNeverOverwritten) {
    struct Damage {
        const char* name;
        std::string bytes;
    };
    // The second entry passes its length because a bare literal would end at its first zero byte:
    // 15 characters, a zero and 2 more bytes make 18, far short of SQLite's 100-byte header.
    const Damage damages[] = {
        {"not a database", "this is no SQLite file, only text that must stay as it is\n"},
        {"truncated header", std::string("SQLite format 3\0\x10\x00", 18)},
        {"foreign table", {}},  // filled below: a real database with another schema
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TemporaryFolder folder{"squadfall-prefs"};
        const auto file = folder.Path() / "preferences.db";
        std::string original = damage.bytes;
        // Empty bytes mark the case whose file SQLite has to build. The result is a sound
        // database, so opening it succeeds and only a look at its table's columns can tell that it
        // is foreign.
        if (original.empty()) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE prefs(id INTEGER PRIMARY KEY, other TEXT)", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
            // Closed before the file is read, so the reference bytes are the finished file and no
            // other connection is open when the store arrives.
            sqlite3_close(raw);
            original = ReadWholeFile(file);
        } else {
            WriteAll(file, original);
        }

        // Must exist before the store, because opening, moving aside and logging all happen in the
        // store's constructor.
        LogCapture log;
        SqlitePreferenceStore store(file, FixedMoment);
        // After the move the store starts over at the same path: on disk, without keys, and
        // writable.
        EXPECT_TRUE(store.IsOnDisk());
        EXPECT_FALSE(store.HasKey("user_coin"));
        EXPECT_TRUE(store.SetInt("user_coin", 100));
        const auto moved = folder.Path() / "preferences.db.corrupt-20260102T030405";
        ASSERT_TRUE(std::filesystem::exists(moved));
        EXPECT_EQ(ReadWholeFile(moved), original);
        EXPECT_TRUE(log.Contains("was unreadable and was moved to " + moved.string()));
        EXPECT_FALSE(log.Errors().empty());
    }
}

TEST(SqlitePreferenceStore, SecondDamageInTheSameSecondGetsItsOwnName) {
    TemporaryFolder folder{"squadfall-prefs"};
    const auto file = folder.Path() / "preferences.db";
    WriteAll(file, "first damaged file");
    { SqlitePreferenceStore store(file, FixedMoment); }
    // The first store has closed and left a working database here; this replaces its content with
    // a second damaged file.
    WriteAll(file, "second damaged file");
    // The fixed clock gives the same moment again, so the plain name is taken. The store must add
    // "-1" rather than replace the first copy.
    SqlitePreferenceStore store(file, FixedMoment);
    EXPECT_TRUE(store.IsOnDisk());
    EXPECT_EQ(ReadWholeFile(folder.Path() / "preferences.db.corrupt-20260102T030405"), "first damaged file");
    EXPECT_EQ(ReadWholeFile(folder.Path() / "preferences.db.corrupt-20260102T030405-1"),
              "second damaged file");
}

TEST(SqlitePreferenceStore, FileLockedByAnotherProcessIsLeftAlone) {
    TemporaryFolder folder{"squadfall-prefs"};
    const auto file = folder.Path() / "preferences.db";
    sqlite3* other = nullptr;
    // A second connection in this process stands in for the other process, since SQLite locks
    // apply between connections.
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The table is committed at once; the exclusive transaction then stays open, and holds its
    // lock, until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE kept(x); BEGIN EXCLUSIVE; INSERT INTO kept VALUES(1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        SqlitePreferenceStore store(file, FixedMoment);
        // A lock is no damage: the store gives up the file for this run but still accepts writes.
        EXPECT_FALSE(store.IsOnDisk());
        EXPECT_TRUE(store.SetInt("user_coin", 3));
        EXPECT_TRUE(log.Contains("locked by another process"));
    }
    // The holder's own transaction must still go through, so the store has not disturbed the file
    // under it.
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos);
        ++files;
    }
    // A lower bound, because SQLite may keep side files next to the database.
    EXPECT_GE(files, 1u);
}

TEST(SqlitePreferenceStore, UnusableFolderFallsBackToMemory) {
    TemporaryFolder folder{"squadfall-prefs"};
    // A plain file where the data folder should be: nothing can be created below it.
    WriteAll(folder.Path() / "blocked", "a file, not a folder");
    LogCapture log;
    // The path runs through a plain file, so creating its parent folder fails and the store must
    // keep working without one.
    SqlitePreferenceStore store(folder.Path() / "blocked" / "preferences.db");
    EXPECT_FALSE(store.IsOnDisk());
    EXPECT_TRUE(store.SetInt("user_coin", 7));
    EXPECT_EQ(store.GetInt("user_coin"), 7);
    EXPECT_TRUE(log.Contains("keeps preferences in memory"));
    EXPECT_EQ(ReadWholeFile(folder.Path() / "blocked"), "a file, not a folder");
}

}  // namespace
}  // namespace sf
