#include "cloudd/core/WalCheckpointer.h"

#include <sqlite3.h>

#include <chrono>

#include "base/Log.h"

namespace sf::cloudd {
namespace {

constexpr std::chrono::milliseconds kCheckpointSpacing{250};

}  // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::Open(const std::string& file, int checkpointFrames) {
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        LogError("cloudd: cannot open database " + file +
                 " for checkpoints: " + (database ? sqlite3_errmsg(database) : "no memory"));
        sqlite3_close(database);
        return nullptr;
    }
    // The checkpoint syncs the log before copying it and the database file after.
    char* message = nullptr;
    if (sqlite3_exec(database, "PRAGMA synchronous=FULL", nullptr, nullptr, &message) != SQLITE_OK) {
        LogError(std::string("cloudd: cannot set up checkpoints: ") + (message ? message : "unknown error"));
        sqlite3_free(message);
        sqlite3_close(database);
        return nullptr;
    }
    std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(database, checkpointFrames));
    checkpointer->worker = std::thread([raw = checkpointer.get()] { raw->Run(); });
    return checkpointer;
}

WalCheckpointer::WalCheckpointer(sqlite3* database, int checkpointFrames)
    : database(database), checkpointFrames(checkpointFrames) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex);
        isStopping = true;
    }
    wanted.notify_one();
    if (worker.joinable()) worker.join();
    sqlite3_close(database);
}

void WalCheckpointer::NoteLogFrames(int frames) {
    if (frames < checkpointFrames) return;
    {
        std::lock_guard lock(mutex);
        isWanted = true;
    }
    wanted.notify_one();
}

void WalCheckpointer::Run() {
    std::unique_lock lock(mutex);
    while (true) {
        wanted.wait(lock, [&] { return isWanted || isStopping; });
        if (isStopping) return;
        isWanted = false;
        lock.unlock();
        // Busy only while another checkpoint runs; the next commit asks again.
        const int result =
            sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (result != SQLITE_OK && result != SQLITE_BUSY) {
            LogError(std::string("cloudd: checkpoint failed: ") + sqlite3_errmsg(database));
        }
        lock.lock();
        // Under unbroken load the log never empties, so checkpoints would follow each other
        // and copy every logged page; spaced out, a page logged by many commits meanwhile
        // is copied once.
        wanted.wait_for(lock, kCheckpointSpacing, [&] { return isStopping; });
    }
}

}  // namespace sf::cloudd
