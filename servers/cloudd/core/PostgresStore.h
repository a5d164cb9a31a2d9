// The tree kept in a PostgreSQL database that several cloudd processes share
// (`--store postgresql://...`). Each process keeps the whole tree in memory and answers
// reads from it; one committer thread per process writes its queued batches in one
// transaction (group commit) and answers them once PostgreSQL has committed it.
//
//   nodes(path TEXT COLLATE "C" PRIMARY KEY, value TEXT)   one row per leaf, as in SQLite
//   tokens(hash TEXT PRIMARY KEY, user_id TEXT)             hashed device tokens
//   claims(hash TEXT PRIMARY KEY, counter TEXT, value BIGINT, expires_at BIGINT)
//   feed(version BIGINT PRIMARY KEY, origin TEXT, body TEXT) what each commit changed (ChangeFeed.h)
//   feed_head(id INT PRIMARY KEY, version BIGINT)          the last version, one row
//
// Every commit raises feed_head first, which orders all commits of all processes (the
// row lock is held to the commit), reads the feed entries committed since its batches
// were checked, refuses the batches another process's entry overlaps (Conflict, their
// nodes read back from the database) and applies those entries to the tree before any
// answer. A lost connection is made again (for 30 s) and the group written again, unless
// the connection went during the commit itself. A NOTIFY on "cloud_feed" wakes the other processes to read the new entry;
// pushes travel on "cloud_push". Entries older than kKeptFeedEntries are deleted; a
// process that falls further behind fails rather than serve a wrong tree.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cloudd/core/ChangeFeed.h"
#include "cloudd/core/CloudStore.h"

namespace pqxx {
class connection_base;
class result;
class transaction_base;
}  // namespace pqxx

namespace sf::cloudd {

// Whether text names a PostgreSQL database ("postgresql://..." or "postgres://...").
bool IsPostgresAddress(const std::string& text);

// A path is a primary key, and a btree entry holds at most about 2.7 KB.
constexpr size_t kMaxPostgresPathBytes = 2000;
constexpr uint64_t kKeptFeedEntries = 200000;

class PostgresStore final : public CloudStore {
public:
    // Connects and creates the tables when missing; nullptr with a logged error when that fails.
    static std::unique_ptr<PostgresStore> Open(const std::string& address);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    // Reads one snapshot; the first call starts the committer and the listener.
    bool Load(JsonTree& tree, LoadedState& state) override;
    uint64_t Enqueue(StoredBatch batch) override;
    WriteOutcome WaitDurable(uint64_t ticket) override;
    void WhenDurable(uint64_t ticket, std::function<void(WriteOutcome)> done) override;
    size_t MaxPathBytes() const override { return kMaxPostgresPathBytes; }
    bool IsShared() const override { return true; }
    void Follow(Follower follower) override;
    void BroadcastPush(const std::string& token, const std::string& payload) override;
    void ListenForPushes(PushListener listener) override;

private:
    struct Queued {
        uint64_t ticket = 0;
        StoredBatch batch;
    };
    // A node this process wrote but another process's change refused: batches checked
    // before its repair reached the tree (tickets up to ticketBound) may not touch it.
    struct Rejection {
        uint64_t ticketBound = 0;
        StoredBatch batch;
    };
    class Listener;

    PostgresStore(std::string address, std::unique_ptr<pqxx::connection_base> writer);
    void RunCommitter();
    void RunListener();
    void WantCatchUp();
    void DeliverPush(const std::string& payload);
    // Commits what it can of batches; outcomes[i] answers batches[i].
    std::vector<WriteOutcome> CommitGroup(std::vector<Queued>& batches, FollowedChanges& followed);
    void CatchUp(FollowedChanges& followed);
    // The feed entries after `from` up to upTo in rows (see FeedQuery), also added to followed
    // when after appliedVersion; fails when the feed no longer holds them.
    std::vector<std::pair<uint64_t, FeedEntry>> ReadFeed(const pqxx::result& rows, uint64_t from, uint64_t upTo,
                                                         FollowedChanges& followed);
    void ReadBack(pqxx::transaction_base& transaction, const NodePath& path, FollowedChanges& followed);
    std::string WriteSql(pqxx::transaction_base& transaction, const StoredBatch& batch) const;
    void Answer(const std::vector<Queued>& batches, const std::vector<WriteOutcome>& outcomes);
    // After a lost connection: pauses, connects again; false when the store is stopping.
    bool Reconnect(const std::string& reason);
    void SendPushes(const std::vector<std::string>& pushes);
    void Fail();

    const std::string address;
    const std::string origin;  // this process's name in the feed
    std::unique_ptr<pqxx::connection_base> writer;  // committer thread only
    uint64_t appliedVersion = 0;                    // committer thread only, once started
    uint64_t commitCount = 0;                       // committer thread only
    std::vector<Rejection> rejections;              // committer thread only
    Follower follower;
    PushListener pushListener;

    std::mutex mutex;
    std::condition_variable wake, answered;
    std::vector<Queued> pending;
    std::vector<std::string> pendingPushes;  // notification payloads
    std::unordered_map<uint64_t, std::function<void(WriteOutcome)>> waiters;
    std::set<uint64_t> conflicts;  // answered Conflict with no one waiting yet
    uint64_t lastTicket = 0;
    uint64_t answeredTicket = 0;
    bool isCatchUpWanted = false;
    bool isFailed = false;
    bool isStopping = false;
    bool isStarted = false;
    std::thread committer, listener;
};

}  // namespace sf::cloudd
