// The preference store kept in one SQLite file in the data folder. Every change is
// one transaction in a write-ahead journal synced in full, so a killed process or a
// lost battery leaves each entry at its old or its new value. A file that cannot be
// read as a store is moved aside (never overwritten) and the game starts empty.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/SqliteHandles.h"

namespace sf {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::string_view kFileName = "preferences.db";

    // The clock only names moved-aside files; tests pass a fixed one.
    explicit SqlitePreferenceStore(std::filesystem::path file,
                                   WallClock clock = std::chrono::system_clock::now);

    // False when the file could not be used and this run keeps its entries in memory.
    bool IsOnDisk() const { return isOnDisk; }

    std::optional<std::int32_t> GetInt(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    bool HasKey(std::string_view key) const override;

    bool SetInt(std::string_view key, std::int32_t value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool ApplyWrites(const std::vector<PreferenceWrite>& writes) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

private:
    enum class OpenResult { Ready, Unreadable, Busy };

    OpenResult OpenFile(const std::string& path);
    bool HasUsableTable() const;
    bool PrepareStatements();
    void MoveAside();
    void OpenInMemory();
    bool WriteOne(const PreferenceWrite& write);
    bool RunInTransaction(const std::function<bool()>& body, std::string_view what);
    void LogFailure(std::string_view what, std::string_view key) const;

    std::filesystem::path file;
    WallClock clock;
    bool isOnDisk = false;
    SqliteDatabase database;
    // Statements after the database: they are finalized first.
    mutable SqliteStatement selectValue;
    SqliteStatement upsertValue;
    SqliteStatement deleteValue;
    SqliteStatement deleteEverything;
    SqliteStatement beginTransaction;
    SqliteStatement commitTransaction;
    SqliteStatement rollbackTransaction;
};

}  // namespace sf
