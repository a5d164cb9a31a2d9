// The durable copy of the tree in SQLite (WAL), one row per leaf keyed by its
// path ("users/12/name" -> "\"Ann\""), beside the table of hashed device tokens.
// Rows keyed by full path make a point write of a deep node a handful of indexed
// row operations and a subtree a contiguous key range ("p/" up to "p0"), while
// the in-memory tree answers every read. Changes are queued in the order the
// tree applied them and a single committer thread writes everything queued into
// one transaction (group commit); WaitDurable returns once that transaction is on disk.
// The log is copied back into the database file beside the commits (WalCheckpointer);
// only a log that outgrows logFramesLimit is checkpointed by the committer itself,
// between two commits, which keeps the log file bounded under unbroken load.
//
//   nodes(path TEXT PRIMARY KEY, value TEXT)   value is the leaf's JSON text
//   tokens(hash TEXT PRIMARY KEY, user_id TEXT) hash is hex SHA-256 of the token
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cloudd/core/CloudStore.h"
#include "cloudd/core/JsonTree.h"
#include "cloudd/core/WalCheckpointer.h"

struct sqlite3;

namespace sf::cloudd {

struct StorageSettings {
    // Log length (pages) that wakes the background checkpoint: under load every commit
    // logs the pages it touched again, so a longer log copies each hot page back once
    // for many commits.
    int checkpointFrames = 10000;
    int logFramesLimit = 80000;  // log length at which the committer restarts the log itself
};

class Storage final : public CloudStore {
public:
    // Opens or creates DIR/cloud.sqlite; nullptr with a logged error when that fails.
    static std::unique_ptr<Storage> Open(const std::string& directory, StorageSettings settings = {});
    ~Storage() override;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Claims stay in memory: this store serves one process.
    bool Load(JsonTree& tree, LoadedState& state) override;
    uint64_t Enqueue(StoredBatch batch) override;
    uint64_t EnqueueQuietly(StoredBatch batch) override;
    void WakeCommitter() override;
    // Durable once the ticket's transaction committed; Failed when committing failed.
    WriteOutcome WaitDurable(uint64_t ticket) override;
    void WhenDurable(uint64_t ticket, std::function<void(WriteOutcome)> done) override;

private:
    using Batch = StoredBatch;
    class Statement;

    Storage(sqlite3* database, StorageSettings settings);
    bool LoadTree(JsonTree& tree);
    bool LoadTokens(std::vector<StoredToken>& tokens);
    static int NoteCommit(void* context, sqlite3* database, const char* name, int frames);
    void RunCommitter();
    void RestartLog();
    bool CommitBatches(const std::vector<Batch>& batches);
    bool WriteChange(const StoredChange& change);
    bool Execute(const char* sql);

    sqlite3* database;
    const StorageSettings settings;
    std::unique_ptr<WalCheckpointer> checkpointer;
    int logFrames = 0;  // committer thread only
    std::unique_ptr<Statement> deleteExact, deleteRange, deleteAll, insertLeaf, insertToken;

    std::mutex mutex;
    std::condition_variable queued, committed;
    std::vector<Batch> pending;
    std::vector<std::pair<uint64_t, std::function<void(WriteOutcome)>>> waiters;
    uint64_t lastTicket = 0;
    uint64_t committedTicket = 0;
    bool isFailed = false;
    bool isStopping = false;
    std::thread committer;
};

}  // namespace sf::cloudd
