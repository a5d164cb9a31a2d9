// Copies the write-ahead log back into the database file on a connection and a
// thread of its own, so no commit waits for it: SQLite's own checkpoint runs
// inside the commit that crosses its threshold and stalls every write queued
// behind that commit. A checkpoint here never blocks the writer (passive mode), and
// checkpoints are spaced a quarter second apart, so a page many commits log is copied once.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace sf::cloudd {

class WalCheckpointer {
public:
    // Opens its own connection to file; nullptr with a logged error when that fails.
    static std::unique_ptr<WalCheckpointer> Open(const std::string& file, int checkpointFrames);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Told after each commit how many frames the log holds; wakes the checkpoint past the threshold.
    void NoteLogFrames(int frames);

private:
    WalCheckpointer(sqlite3* database, int checkpointFrames);
    void Run();

    sqlite3* database;
    const int checkpointFrames;
    std::mutex mutex;
    std::condition_variable wanted;
    bool isWanted = false;
    bool isStopping = false;
    std::thread worker;
};

}  // namespace sf::cloudd
