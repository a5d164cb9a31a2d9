// The durable copy of the tree behind CloudService: the embedded SQLite file (Storage)
// or a PostgreSQL database that several cloudd processes share (PostgresStore). A store
// takes batches of changes in the order the tree applied them, commits them in groups
// and answers each batch once its transaction is durable. A shared store also tells its
// process what the other processes committed (Follow), and refuses a batch that another
// process's committed change overlaps after the batch was checked (Conflict).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cloudd/core/JsonTree.h"

namespace sf::cloudd {

// What was stored at a path before a change, so a change writes only the rows it must.
enum class StoredShape { Unknown, Absent, Primitive, Object };

// The node at path now holds value (null: the node is gone). before and
// isPrimitiveAbove describe the tree before the change; Unknown clears every row
// the node and its ancestors could have.
struct StoredChange {
    NodePath path;
    Json value;
    StoredShape before = StoredShape::Unknown;
    bool isPrimitiveAbove = true;
};

struct StoredToken {
    std::string hash;
    std::string userId;
};

// A live claim (see CloudService.cpp), kept by stores that several processes share.
struct StoredClaim {
    std::string hash;
    std::string counter;
    int64_t value = 0;
    int64_t expiresAt = 0;
};

// One write's share of a group commit.
struct StoredBatch {
    std::vector<StoredChange> changes;
    std::vector<StoredToken> tokens;
    std::vector<StoredClaim> issuedClaims;
    std::vector<std::string> spentClaims;  // claim hashes
    // The shared version the tree showed when the write was checked (0 for a store of one process).
    uint64_t checkedVersion = 0;
};

enum class WriteOutcome {
    Durable,
    Conflict,  // another process changed an overlapping node first; nothing was stored
    Failed,    // the store has failed for good
};

// What a store holds besides the tree, read back at start.
struct LoadedState {
    std::vector<StoredToken> tokens;
    std::vector<StoredClaim> claims;
    uint64_t version = 0;
};

// What other processes committed, or what a refused batch left: applied to the tree in
// order, after which the tree shows the shared version.
struct FollowedChanges {
    uint64_t version = 0;
    std::vector<std::pair<NodePath, Json>> sets;
    std::vector<StoredToken> tokens;
    std::vector<StoredClaim> issuedClaims;
    std::vector<std::string> spentClaims;
};

class CloudStore {
public:
    using Follower = std::function<void(FollowedChanges)>;
    using PushListener = std::function<void(const std::string& token, const std::string& payload)>;

    virtual ~CloudStore() = default;

    // False, with a logged error naming the row, when any stored row cannot be read back.
    virtual bool Load(JsonTree& tree, LoadedState& state) = 0;
    // Queues a batch for the next group commit; 0 when the store has failed.
    virtual uint64_t Enqueue(StoredBatch batch) = 0;
    // The same without waking the committer, for callers that hold a lock the committer's
    // answers wait on; WakeCommitter must follow once that lock is released.
    virtual uint64_t EnqueueQuietly(StoredBatch batch) { return Enqueue(std::move(batch)); }
    virtual void WakeCommitter() {}
    // Waits until the ticket's transaction committed or was refused.
    virtual WriteOutcome WaitDurable(uint64_t ticket) = 0;
    // Calls done(the same answer): at once when it is known, otherwise on the committer
    // thread, which must not be held up.
    virtual void WhenDurable(uint64_t ticket, std::function<void(WriteOutcome)> done) = 0;

    // The longest leaf path text the store can keep (see FitsStoredLimits).
    virtual size_t MaxPathBytes() const { return kMaxPathBytes; }
    // Whether several processes serve this store (claims, tokens and pushes are then shared).
    virtual bool IsShared() const { return false; }
    // Set once before the first Enqueue: called on the store's thread, before any answer
    // that depends on it, with every change another process committed.
    virtual void Follow(Follower) {}
    // Hands a notification to the other processes' streams; listener gets theirs.
    virtual void BroadcastPush(const std::string& /*token*/, const std::string& /*payload*/) {}
    virtual void ListenForPushes(PushListener) {}
};

}  // namespace sf::cloudd
