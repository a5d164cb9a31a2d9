// File format: one SQLite database (write-ahead journal, synchronous=FULL) holding
//   CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID
// An integer entry is stored as an SQLite INTEGER, a text entry as TEXT; the untyped
// column keeps the kind as written. A file that fails to open, fails the quick check
// or lacks the table in this form is renamed to "<file>.corrupt-<UTC yyyymmddThhmmss>"
// (with "-<n>" added when that name is taken), its journal files likewise.
#include "platform/prefs/SqlitePreferenceStore.h"

#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "base/Log.h"

namespace sf {
namespace {

constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

std::string FormatUtcStamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &parts);
    return text;
}

// Tells a file that another connection holds from an unreadable one: the first is left in place,
// the second is moved aside. The plain comparison relies on the connection reporting primary
// result codes.
bool IsBusy(int result) { return result == SQLITE_BUSY || result == SQLITE_LOCKED; }

// Reads the first column of a one-row pragma as text; empty on failure.
std::string ReadPragma(const SqliteDatabase& database, std::string_view sql, int& result) {
    SqliteStatement statement;
    result = statement.Prepare(database, sql);
    if (result != SQLITE_OK) return {};
    result = statement.Step();
    if (result != SQLITE_ROW) return {};
    result = SQLITE_OK;
    return statement.ColumnText(0);
}

}  // namespace

// Tries the file, then a fresh file once an unreadable one is out of the way, then memory. A
// locked file goes straight to memory, because moving it would pull it from under the process
// using it. IsOnDisk tells where the store ended up.
SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, WallClock clock)
    : file(std::move(file)), clock(std::move(clock)) {
    // A first run on a fresh device has no data folder yet.
    std::error_code folderError;
    // The parameter of the same name has been moved from, hence this->file throughout. A folder
    // that cannot be created is not reported here; the open that follows fails instead.
    if (this->file.has_parent_path())
        std::filesystem::create_directories(this->file.parent_path(), folderError);
    switch (OpenFile(this->file.string())) {
        case OpenResult::Ready:
            isOnDisk = true;
            return;
        case OpenResult::Busy:
            // Another process holds the file; it is not damaged, so leave it be.
            LogError("Preference store " + this->file.string() +
                     " is locked by another process; this run keeps preferences in memory");
            OpenInMemory();
            return;
        case OpenResult::Unreadable:
            break;
    }
    // Only a file that exists can be damaged; a folder that refuses a new file is not moved.
    std::error_code existsError;
    if (std::filesystem::exists(this->file, existsError)) MoveAside();
    // If the rename failed, the old file is still there; this test keeps it from being opened
    // again, and the store falls back to memory.
    if (!std::filesystem::exists(this->file) && OpenFile(this->file.string()) == OpenResult::Ready) {
        isOnDisk = true;
        return;
    }
    LogError("Preference store " + this->file.string() +
             " cannot be created; this run keeps preferences in memory");
    OpenInMemory();
}

// Takes the database from closed to ready: open, check, set the journal, create the table,
// prepare. A failing step leaves the connection closed and the statements empty, so the
// constructor can rename the file or call this again.
SqlitePreferenceStore::OpenResult SqlitePreferenceStore::OpenFile(const std::string& path) {
    const auto fail = [&](std::string_view step, int result) {
        // The message lives in the connection, so it is logged before Close. Statements go before
        // the connection, since SQLite keeps it alive until its last statement is finalized.
        LogError("Preference store " + path + ": " + std::string(step) +
                 " failed: " + database.ErrorMessage());
        const OpenResult outcome = IsBusy(result) ? OpenResult::Busy : OpenResult::Unreadable;
        selectValue = {};
        upsertValue = {};
        deleteValue = {};
        deleteEverything = {};
        beginTransaction = {};
        commitTransaction = {};
        rollbackTransaction = {};
        database.Close();
        return outcome;
    };
    int result = database.Open(path);
    if (result != SQLITE_OK) {
        LogError("Preference store " + path + ": open failed with code " + std::to_string(result));
        return OpenResult::Unreadable;
    }
    const std::string check = ReadPragma(database, "PRAGMA quick_check", result);
    if (result != SQLITE_OK) return fail("integrity check", result);
    if (check != "ok") return fail("integrity check (" + check + ")", SQLITE_CORRUPT);
    // Before anything changes the file: a database of another shape is not ours to alter.
    if (!HasUsableTable()) return fail("table check", SQLITE_CORRUPT);
    // An in-memory database cannot use a write-ahead journal: it would answer "memory" and fail
    // the mode test below.
    if (path != ":memory:") {
        const std::string mode = ReadPragma(database, "PRAGMA journal_mode=WAL", result);
        if (result != SQLITE_OK) return fail("journal mode", result);
        // SQLite can decline the switch without an error and answer with the mode still in force,
        // such as "delete", so the text is checked too.
        if (mode != "wal") return fail("journal mode (" + mode + ")", SQLITE_ERROR);
    }
    // FULL: a committed coin balance must survive a power cut, not only a killed process.
    if ((result = database.Execute("PRAGMA synchronous=FULL")) != SQLITE_OK)
        return fail("synchronous", result);
    if ((result = database.Execute(kCreateTable)) != SQLITE_OK) return fail("create table", result);
    if (!PrepareStatements()) return fail("prepare", SQLITE_ERROR);
    return OpenResult::Ready;
}

bool SqlitePreferenceStore::HasUsableTable() const {
    SqliteStatement find;
    if (find.Prepare(database, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'") !=
        SQLITE_OK) {
        return false;
    }
    const int found = find.Step();
    if (found == SQLITE_DONE) return true;  // a new file: the table is created next
    if (found != SQLITE_ROW) return false;
    SqliteStatement probe;
    // Preparing alone resolves the column names, so nothing is run: a prefs(key, data) table fails
    // here for want of value.
    return probe.Prepare(database, "SELECT key, value FROM prefs WHERE 0") == SQLITE_OK;
}

// Must follow the table creation, since compiling needs the table. The upsert also needs a unique
// key: on an existing prefs table without one, ON CONFLICT(key) fails to compile and the file
// counts as unreadable.
bool SqlitePreferenceStore::PrepareStatements() {
    return selectValue.Prepare(database, "SELECT value FROM prefs WHERE key = ?1") == SQLITE_OK &&
           upsertValue.Prepare(database,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value") == SQLITE_OK &&
           deleteValue.Prepare(database, "DELETE FROM prefs WHERE key = ?1") == SQLITE_OK &&
           deleteEverything.Prepare(database, "DELETE FROM prefs") == SQLITE_OK &&
           beginTransaction.Prepare(database, "BEGIN IMMEDIATE") == SQLITE_OK &&
           commitTransaction.Prepare(database, "COMMIT") == SQLITE_OK &&
           rollbackTransaction.Prepare(database, "ROLLBACK") == SQLITE_OK;
}

// Needs the connection closed, as OpenFile leaves it on failure. The journals move only after the
// database has, so a refused rename leaves the set together under the old name.
void SqlitePreferenceStore::MoveAside() {
    const std::string base = file.string() + ".corrupt-" + FormatUtcStamp(clock());
    std::string target = base;
    std::error_code error;
    // A rename may replace an existing file, so a free name is found first: the base, then the
    // base with "-1", "-2" and so on. The "-wal" name is tested too, because the journal moves
    // there.
    for (int attempt = 1;
         std::filesystem::exists(target, error) || std::filesystem::exists(target + "-wal", error);
         ++attempt) {
        target = base + "-" + std::to_string(attempt);
    }
    std::filesystem::rename(file, target, error);
    if (error) {
        LogError("Preference store " + file.string() + " could not be moved aside: " + error.message());
        return;
    }
    // SQLite finds these files by the database's name. Left behind, they would sit beside the new
    // database; moved along, the "-wal" stays with the data it belongs to.
    for (const char* journal : {"-wal", "-shm"}) {
        const std::filesystem::path sidecar = file.string() + journal;
        if (std::filesystem::exists(sidecar, error))
            std::filesystem::rename(sidecar, target + journal, error);
    }
    LogError("Preference store " + file.string() + " was unreadable and was moved to " + target +
             "; starting with default preferences");
}

// Goes through OpenFile as well, so reads and writes run unchanged on a private database that
// vanishes with its connection. If even this fails, the statements stay unprepared: reads come
// back empty and writes return false.
void SqlitePreferenceStore::OpenInMemory() {
    isOnDisk = false;
    if (OpenFile(":memory:") != OpenResult::Ready) LogError("Preference store: in-memory fallback failed");
}

void SqlitePreferenceStore::LogFailure(std::string_view what, std::string_view key) const {
    LogError("Preference store: " + std::string(what) + " of \"" + std::string(key) +
             "\" failed: " + database.ErrorMessage());
}

// The readers share one statement, so each resets it before use and again at the end; left on its
// row, it would hold a read transaction open. A missing key or a text entry gives empty without a
// log line.
std::optional<std::int32_t> SqlitePreferenceStore::GetInt(std::string_view key) const {
    if (!selectValue.IsPrepared()) return std::nullopt;
    selectValue.Reset();
    selectValue.BindText(1, key);
    const int result = selectValue.Step();
    std::optional<std::int32_t> value;
    if (result == SQLITE_ROW && selectValue.ColumnType(0) == SQLITE_INTEGER) {
        const std::int64_t stored = selectValue.ColumnInt(0);
        // SQLite integers have up to 64 bits. 2147483647 is returned; 2147483648 would turn
        // negative in the cast, so it is logged and ignored.
        if (stored >= std::numeric_limits<std::int32_t>::min() &&
            stored <= std::numeric_limits<std::int32_t>::max()) {
            value = static_cast<std::int32_t>(stored);
        } else {
            LogWarning("Preference store: \"" + std::string(key) +
                       "\" holds an integer outside 32 bits; ignored");
        }
    } else if (result != SQLITE_ROW && result != SQLITE_DONE) {
        LogFailure("read", key);
    }
    selectValue.Reset();
    return value;
}

std::optional<std::string> SqlitePreferenceStore::GetString(std::string_view key) const {
    if (!selectValue.IsPrepared()) return std::nullopt;
    selectValue.Reset();
    selectValue.BindText(1, key);
    const int result = selectValue.Step();
    std::optional<std::string> value;
    // The type is tested first, since ColumnText would turn the integer 5 into "5" and hide the
    // difference in kind.
    if (result == SQLITE_ROW && selectValue.ColumnType(0) == SQLITE_TEXT) {
        value = selectValue.ColumnText(0);
    } else if (result != SQLITE_ROW && result != SQLITE_DONE) {
        LogFailure("read", key);
    }
    selectValue.Reset();
    return value;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    if (!selectValue.IsPrepared()) return false;
    selectValue.Reset();
    selectValue.BindText(1, key);
    const int result = selectValue.Step();
    if (result != SQLITE_ROW && result != SQLITE_DONE) LogFailure("read", key);
    selectValue.Reset();
    return result == SQLITE_ROW;
}

bool SqlitePreferenceStore::WriteOne(const PreferenceWrite& write) {
    upsertValue.Reset();
    upsertValue.BindText(1, write.key);
    if (const auto* number = std::get_if<std::int32_t>(&write.value)) {
        upsertValue.BindInt(2, *number);
    } else {
        upsertValue.BindText(2, std::get<std::string>(write.value));
    }
    const int result = upsertValue.Step();
    upsertValue.Reset();
    if (result != SQLITE_DONE) {
        LogFailure("write", write.key);
        return false;
    }
    return true;
}

// Runs body between BEGIN and COMMIT and returns true only once the commit has gone through. When
// body returns false its changes are rolled back, and body must have logged the reason itself.
bool SqlitePreferenceStore::RunInTransaction(const std::function<bool()>& body, std::string_view what) {
    // OpenFile prepares all the statements or clears them all, so testing one stands for the rest.
    if (!beginTransaction.IsPrepared()) {
        LogError("Preference store: " + std::string(what) + " refused, the store is not open");
        return false;
    }
    beginTransaction.Reset();
    // BEGIN IMMEDIATE takes the write lock now, so a competing writer shows up here, before body
    // has changed anything.
    const int began = beginTransaction.Step();
    beginTransaction.Reset();
    if (began != SQLITE_DONE) {
        LogFailure("begin", what);
        return false;
    }
    if (body()) {
        commitTransaction.Reset();
        const int committed = commitTransaction.Step();
        commitTransaction.Reset();
        if (committed == SQLITE_DONE) return true;
        LogFailure("commit", what);
    }
    // After a failed COMMIT SQLite may already have rolled back; ROLLBACK then errs harmlessly.
    rollbackTransaction.Reset();
    rollbackTransaction.Step();
    rollbackTransaction.Reset();
    return false;
}

bool SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    return ApplyWrites({{std::string(key), value}});
}

bool SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    return ApplyWrites({{std::string(key), std::string(value)}});
}

bool SqlitePreferenceStore::ApplyWrites(const std::vector<PreferenceWrite>& writes) {
    // The call to front() below needs at least one entry.
    if (writes.empty()) return true;
    return RunInTransaction(
        [&] {
            for (const PreferenceWrite& write : writes) {
                // If the second of three writes fails, the first is rolled back and the third is
                // not tried.
                if (!WriteOne(write)) return false;
            }
            return true;
        },
        writes.front().key);
}

bool SqlitePreferenceStore::DeleteKey(std::string_view key) {
    return RunInTransaction(
        [&] {
            deleteValue.Reset();
            deleteValue.BindText(1, key);
            const int result = deleteValue.Step();
            deleteValue.Reset();
            // A missing key also ends in SQLITE_DONE, so deleting it succeeds.
            if (result == SQLITE_DONE) return true;
            LogFailure("delete", key);
            return false;
        },
        key);
}

bool SqlitePreferenceStore::DeleteAll() {
    return RunInTransaction(
        [&] {
            // Removes the rows but keeps the table, which the other prepared statements still
            // need.
            deleteEverything.Reset();
            const int result = deleteEverything.Step();
            deleteEverything.Reset();
            if (result == SQLITE_DONE) return true;
            LogFailure("delete", "every key");
            return false;
        },
        "every key");
}

}  // namespace sf
