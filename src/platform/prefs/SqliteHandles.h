// Owning wrappers for one SQLite connection and its prepared statements, so every
// handle is closed or finalized exactly once, on every path. Statements must die
// before the connection that made them.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating when missing) the file, or ":memory:". Returns the SQLite result code.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle != nullptr; }
    sqlite3* Handle() const { return handle; }
    std::string ErrorMessage() const;
    // Runs statements that return no rows the caller needs; returns the SQLite result code.
    int Execute(std::string_view sql);

private:
    sqlite3* handle = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int Prepare(const SqliteDatabase& database, std::string_view sql);
    bool IsPrepared() const { return handle != nullptr; }
    sqlite3_stmt* Handle() const { return handle; }

    // Clears earlier bindings and the cursor so the statement can run again.
    void Reset();
    void BindText(int index, std::string_view text);
    void BindInt(int index, std::int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();

    int ColumnType(int column) const;
    std::int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;

private:
    sqlite3_stmt* handle = nullptr;
};

}  // namespace sf
