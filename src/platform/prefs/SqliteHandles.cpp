/*
 * Opens, runs and closes SQLite connections and statements through move-only owners, where a null
 * handle means nothing is owned. A connection is opened first and statements are prepared on it;
 * each run then goes Reset, bind, Step, read columns. SQLite result codes are passed back for the
 * caller to judge.
 */
#include "platform/prefs/SqliteHandles.h"

#include <utility>

namespace sf {

SqliteDatabase::~SqliteDatabase() { Close(); }

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    // Without this test, moving an object onto itself would close its own connection.
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

int SqliteDatabase::Open(const std::string& path) {
    Close();
    const int result =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // sqlite3_open_v2 hands back a handle even on failure; it still has to be closed.
        Close();
        return result;
    }
    // Keeps results to primary codes, so a variant such as SQLITE_BUSY_SNAPSHOT arrives as plain
    // SQLITE_BUSY and equality tests catch it.
    sqlite3_extended_result_codes(handle, 0);
    return result;
}

void SqliteDatabase::Close() {
    if (handle != nullptr) {
        sqlite3_close_v2(handle);
        handle = nullptr;
    }
}

std::string SqliteDatabase::ErrorMessage() const {
    return handle != nullptr ? sqlite3_errmsg(handle) : "database not open";
}

int SqliteDatabase::Execute(std::string_view sql) {
    if (handle == nullptr) return SQLITE_MISUSE;
    // sqlite3_exec needs a terminated string, which a view does not promise.
    const std::string text(sql);
    return sqlite3_exec(handle, text.c_str(), nullptr, nullptr, nullptr);
}

SqliteStatement::~SqliteStatement() {
    if (handle != nullptr) sqlite3_finalize(handle);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        if (handle != nullptr) sqlite3_finalize(handle);
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

int SqliteStatement::Prepare(const SqliteDatabase& database, std::string_view sql) {
    if (handle != nullptr) {
        sqlite3_finalize(handle);
        handle = nullptr;
    }
    if (!database.IsOpen()) return SQLITE_MISUSE;
    // Compiles only the first statement in the text. A failure leaves the handle null, so
    // IsPrepared is then false.
    return sqlite3_prepare_v3(database.Handle(), sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
}

void SqliteStatement::Reset() {
    sqlite3_reset(handle);
    // sqlite3_reset alone keeps the old bindings.
    sqlite3_clear_bindings(handle);
}

void SqliteStatement::BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before Step.
    sqlite3_bind_text(handle, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::BindInt(int index, std::int64_t value) { sqlite3_bind_int64(handle, index, value); }

int SqliteStatement::Step() { return sqlite3_step(handle); }

int SqliteStatement::ColumnType(int column) const { return sqlite3_column_type(handle, column); }

std::int64_t SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int64(handle, column); }

std::string SqliteStatement::ColumnText(int column) const {
    // Text before size: fetching the text may convert the value, and the size then counts the
    // converted bytes. SQL NULL gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    const int size = sqlite3_column_bytes(handle, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace sf
