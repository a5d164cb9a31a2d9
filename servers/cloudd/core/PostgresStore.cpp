/*
 * Keeps the database in PostgreSQL and lets several processes share it through a numbered change
 * feed. Load fills the tree and starts two threads. The committer takes batches queued by Enqueue,
 * writes them in groups under the lock of the feed_head row, refuses those that overlap changes
 * they were not checked against, hands changes and repairs to the follower, then answers the
 * tickets. The listener turns notifications and a timer into catch-up requests and delivers
 * pushes. The mutex guards queues, tickets and flags; the writer connection, appliedVersion and
 * rejections are the committer's once it runs.
 */
#include "cloudd/core/PostgresStore.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <pqxx/pqxx>

#include "cloudd/core/JsonBody.h"
#include "cloudd/core/StoredRows.h"
#include "base/Log.h"

namespace sf::cloudd {
namespace {

constexpr const char* kFeedChannel = "cloud_feed";
constexpr const char* kPushChannel = "cloud_push";
// Any process creating the tables holds this advisory lock, so two first starts do not race.
constexpr int64_t kSchemaLock = 7316025;
// How often the listener reads the feed even without a notification, in case one was missed.
constexpr auto kFeedPoll = std::chrono::seconds(1);
// Commits between two deletions of old feed entries and expired claims.
constexpr uint64_t kCommitsPerCleanup = 512;
// A lost connection is tried again this often, a pause apart, before the store fails.
constexpr int kReconnectAttempts = 30;
constexpr auto kReconnectPause = std::chrono::seconds(1);

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS nodes(path TEXT COLLATE \"C\" PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tokens(hash TEXT PRIMARY KEY, user_id TEXT NOT NULL)",
    ("CREATE TABLE IF NOT EXISTS claims(hash TEXT PRIMARY KEY, counter TEXT NOT NULL, value BIGINT NOT NULL,"
     " expires_at BIGINT NOT NULL)"),
    "CREATE TABLE IF NOT EXISTS feed(version BIGINT PRIMARY KEY, origin TEXT NOT NULL, body TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS feed_head(id INT PRIMARY KEY CHECK (id = 1), version BIGINT NOT NULL)",
    "INSERT INTO feed_head(id, version) VALUES (1, 0) ON CONFLICT DO NOTHING",
};

// Names this process in the feed and in pushes, as 32 hex digits from 16 bytes. Should the random
// source fail, the clock's eight bytes are used twice, since the shift starts over at i = 8.
std::string RandomName() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(now >> (i % 8 * 8));
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (const unsigned char byte : bytes) {
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return name;
}

std::string Text(const pqxx::field& field) { return std::string(field.c_str(), field.size()); }

// A failure the store cannot go on after; the message names what broke.
struct StoreFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

bool IsPostgresAddress(const std::string& text) {
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

// The listener's connection takes notifications on both channels.
class PostgresStore::Listener {
public:
    // Both callbacks run on the listener thread, inside await_notification, and hold a reference
    // to the store, which has to outlive this object. A feed notification's payload is ignored: it
    // only says that there is something to read.
    Listener(pqxx::connection_base& connection, PostgresStore& store)
        : feed(connection, kFeedChannel, [&store](const std::string&) { store.WantCatchUp(); }),
          push(connection, kPushChannel, [&store](const std::string& payload) { store.DeliverPush(payload); }) {}

private:
    class Receiver : public pqxx::notification_receiver {
    public:
        Receiver(pqxx::connection_base& connection, const std::string& channel,
                 std::function<void(const std::string&)> handle)
            : pqxx::notification_receiver(connection, channel), handle(std::move(handle)) {}
        void operator()(const std::string& payload, int) override { handle(payload); }

    private:
        std::function<void(const std::string&)> handle;
    };
    Receiver feed, push;
};

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& address) {
    try {
        auto writer = std::make_unique<pqxx::connection>(address);
        {
            pqxx::work transaction(*writer);
            // The lock lasts until this transaction ends, so a second process waits here and then
            // finds the tables made. The block closes the transaction before the connection is
            // used again, since pqxx allows one transaction at a time on a connection.
            transaction.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
            for (const char* statement : kSchema) transaction.exec(statement);
            transaction.commit();
        }
        // Answered writes must be on the server's disk, whatever the database's default.
        pqxx::nontransaction(*writer).exec("SET synchronous_commit TO on");
        return std::unique_ptr<PostgresStore>(new PostgresStore(address, std::move(writer)));
    } catch (const std::exception& error) {
        LogError(std::string("cloudd: cannot open the PostgreSQL store: ") + error.what());
        return nullptr;
    }
}

PostgresStore::PostgresStore(std::string address, std::unique_ptr<pqxx::connection_base> writer)
    : address(std::move(address)), origin(RandomName()), writer(std::move(writer)) {}

PostgresStore::~PostgresStore() {
    {
        std::lock_guard lock(mutex);
        isStopping = true;
    }
    wake.notify_all();
    // Batches and pushes already queued are still attempted, because the committer leaves on a
    // stop only when both queues are empty. The threads exist only after a successful Load, hence
    // the joinable tests.
    if (committer.joinable()) committer.join();
    if (listener.joinable()) listener.join();
}

// Both handlers have to be set before Load starts the threads, which read them without the lock.
// The follower is called on the committer thread, the push listener on the listener thread.
void PostgresStore::Follow(Follower newFollower) { follower = std::move(newFollower); }
void PostgresStore::ListenForPushes(PushListener listenerOfPushes) { pushListener = std::move(listenerOfPushes); }

void PostgresStore::WantCatchUp() {
    {
        std::lock_guard lock(mutex);
        isCatchUpWanted = true;
    }
    wake.notify_one();
}

void PostgresStore::DeliverPush(const std::string& payload) {
    // "<origin>\n<token>\n<notification>"; this process delivered its own already.
    const size_t first = payload.find('\n');
    // A missing first newline carries npos on, so one test below refuses both malformed cases.
    // Later newlines stay in the notification: "p\nt\na\nb" gives token "t" and notification
    // "a\nb".
    const size_t second = first == std::string::npos ? first : payload.find('\n', first + 1);
    if (second == std::string::npos || payload.compare(0, first, origin) == 0 || !pushListener) return;
    pushListener(payload.substr(first + 1, second - first - 1), payload.substr(second + 1));
}

bool PostgresStore::Load(JsonTree& tree, LoadedState& state) {
    try {
        pqxx::connection connection(address);
        // One repeatable-read snapshot covers the version and the rows. With separate snapshots a
        // commit in between could be in the rows but not in the version, or the reverse, and the
        // feed would be followed from the wrong place.
        pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> transaction(connection);
        state.version = static_cast<uint64_t>(transaction.exec("SELECT version FROM feed_head")[0][0].as<int64_t>());
        for (const pqxx::row& row : transaction.exec("SELECT path, value FROM nodes")) {
            const std::string pathText = Text(row[0]);
            std::string error;
            const std::optional<NodePath> path = NodePath::Parse(pathText, error);
            Json value = Json::parse(Text(row[1]), nullptr, false);
            if (!path || value.is_discarded() || value.is_object() || value.is_array()) {
                // Dropping the row would silently lose an acknowledged write; refuse to start instead.
                LogError("cloudd: cannot load the stored row \"" + pathText.substr(0, 300) + "\": " +
                         (!path ? error : "its value is not a JSON leaf") +
                         "; fix or remove it in nodes before starting again");
                return false;
            }
            tree.Set(*path, std::move(value));
        }
        for (const pqxx::row& row : transaction.exec("SELECT hash, user_id FROM tokens"))
            state.tokens.push_back({Text(row[0]), Text(row[1])});
        for (const pqxx::row& row : transaction.exec("SELECT hash, counter, value, expires_at FROM claims"))
            state.claims.push_back({Text(row[0]), Text(row[1]), row[2].as<int64_t>(), row[3].as<int64_t>()});
        transaction.commit();
    } catch (const std::exception& error) {
        LogError(std::string("cloudd: cannot read the PostgreSQL store: ") + error.what());
        return false;
    }
    std::lock_guard lock(mutex);
    // Only the first Load sets the starting version and the threads; from then on the committer
    // moves appliedVersion.
    if (!isStarted) {
        isStarted = true;
        appliedVersion = state.version;
        committer = std::thread([this] { RunCommitter(); });
        listener = std::thread([this] { RunListener(); });
    }
    return true;
}

// The ticket is taken and the batch queued under one lock, so the queue is in ticket order; Answer
// and the rejection bounds rely on that. Returns 0 before Load, after a failure or during
// shutdown, and both wait functions report ticket 0 as Failed.
uint64_t PostgresStore::Enqueue(StoredBatch batch) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex);
        if (isFailed || isStopping || !isStarted) return 0;
        ticket = ++lastTicket;
        pending.push_back({ticket, std::move(batch)});
    }
    wake.notify_one();
    return ticket;
}

// Blocks until the ticket's group is answered or the store fails. A conflict is erased when read,
// so a ticket should be asked about once. A ticket answered before a later failure still reports
// its own outcome.
WriteOutcome PostgresStore::WaitDurable(uint64_t ticket) {
    if (ticket == 0) return WriteOutcome::Failed;
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return answeredTicket >= ticket || isFailed; });
    if (conflicts.erase(ticket) > 0) return WriteOutcome::Conflict;
    return answeredTicket >= ticket ? WriteOutcome::Durable : WriteOutcome::Failed;
}

// Runs done on the caller's thread when the outcome is known already, otherwise later on the
// committer thread. The mutex is not held either way, so done may enqueue again. On the committer
// thread it must not call WaitDurable for a new ticket, which that same thread would have to
// answer.
void PostgresStore::WhenDurable(uint64_t ticket, std::function<void(WriteOutcome)> done) {
    std::unique_lock lock(mutex);
    if (ticket != 0 && answeredTicket < ticket && !isFailed) {
        waiters.emplace(ticket, std::move(done));
        return;
    }
    WriteOutcome outcome = WriteOutcome::Failed;
    if (conflicts.erase(ticket) > 0)
        outcome = WriteOutcome::Conflict;
    else if (ticket != 0 && answeredTicket >= ticket)
        outcome = WriteOutcome::Durable;
    lock.unlock();
    done(outcome);
}

void PostgresStore::BroadcastPush(const std::string& token, const std::string& payload) {
    {
        std::lock_guard lock(mutex);
        if (isFailed || isStopping) return;
        pendingPushes.push_back(origin + "\n" + token + "\n" + payload);
    }
    wake.notify_one();
}

void PostgresStore::RunListener() {
    while (true) {
        try {
            pqxx::connection connection(address);
            Listener receivers(connection, *this);
            WantCatchUp();  // whatever was committed before listening started
            auto lastPoll = std::chrono::steady_clock::now();
            while (true) {
                {
                    std::lock_guard lock(mutex);
                    if (isStopping || isFailed) return;
                }
                connection.await_notification(0, 250000);
                if (std::chrono::steady_clock::now() - lastPoll >= kFeedPoll) {
                    lastPoll = std::chrono::steady_clock::now();
                    WantCatchUp();
                }
            }
        } catch (const std::exception& error) {
            LogError(std::string("cloudd: the PostgreSQL listener lost its connection: ") + error.what());
        }
        std::unique_lock lock(mutex);
        // Try again in a second; the committer keeps the tree right meanwhile at each commit.
        if (wake.wait_for(lock, std::chrono::seconds(1), [&] { return isStopping || isFailed; })) return;
    }
}

void PostgresStore::RunCommitter() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [&] { return !pending.empty() || !pendingPushes.empty() || isCatchUpWanted || isStopping; });
        if (pending.empty() && pendingPushes.empty() && isStopping) return;
        std::vector<Queued> batches;
        // Taking the whole queue lets one commit carry every batch that arrived during the last
        // one, while Enqueue goes on without waiting for the database.
        batches.swap(pending);
        std::vector<std::string> pushes;
        pushes.swap(pendingPushes);
        const bool isCatchUp = isCatchUpWanted;
        isCatchUpWanted = false;
        lock.unlock();
        FollowedChanges followed;
        std::vector<WriteOutcome> outcomes;
        bool isBroken = false;
        for (int attempt = 1;; ++attempt) {
            // A broken attempt may have filled this partly; keeping it would hand the follower the
            // same changes twice.
            followed = {};
            try {
                // CommitGroup reads the feed up to its own version, so a catch-up wanted in the
                // same round is covered by it.
                if (!batches.empty())
                    outcomes = CommitGroup(batches, followed);
                else if (isCatchUp)
                    CatchUp(followed);
                break;
            } catch (const pqxx::in_doubt_error& error) {
                // The commit was sent and its answer lost: whether it holds is unknown.
                LogError(std::string("cloudd: the PostgreSQL store failed during a commit: ") + error.what());
                isBroken = true;
                break;
            } catch (const pqxx::broken_connection& error) {
                // Nothing of the group was committed: connect again and write it again.
                if (attempt > kReconnectAttempts || !Reconnect(error.what())) {
                    isBroken = true;
                    break;
                }
            } catch (const std::exception& error) {
                LogError(std::string("cloudd: the PostgreSQL store failed: ") + error.what());
                isBroken = true;
                break;
            }
        }
        if (!isBroken) SendPushes(pushes);
        // The follower runs before Answer, so by the time a writer hears Conflict the tree already
        // holds the stored state again. It is skipped when the round found nothing new.
        if (!isBroken && follower && (!followed.sets.empty() || !followed.tokens.empty() ||
                                      !followed.issuedClaims.empty() || !followed.spentClaims.empty() ||
                                      followed.version != 0)) {
            follower(std::move(followed));
        }
        {
            // Batches enqueued until now may have been checked against what was refused.
            std::lock_guard bound(mutex);
            // Say ticket 5 is refused and tickets up to 8 exist once the follower returns. The
            // bound drops from UINT64_MAX to 8, so 6 to 8 are tested against the refused batch,
            // while 9, checked against the repaired tree, is not. Bounds from earlier rounds are
            // no higher and stay. The lock is for lastTicket.
            for (Rejection& rejection : rejections) rejection.ticketBound = std::min(rejection.ticketBound, lastTicket);
        }
        if (isBroken) {
            Fail();
            Answer(batches, std::vector<WriteOutcome>(batches.size(), WriteOutcome::Failed));
            return;
        }
        Answer(batches, outcomes);
        lock.lock();
    }
}

// Returns false only when the store is stopping. A failed connect still returns true with the old
// writer in place; the caller's next attempt then counts towards the limit, and the pause before
// each connect spaces the tries out.
bool PostgresStore::Reconnect(const std::string& reason) {
    LogError("cloudd: lost the PostgreSQL connection (" + reason + "); connecting again");
    {
        std::unique_lock lock(mutex);
        if (wake.wait_for(lock, kReconnectPause, [&] { return isStopping; })) return false;
    }
    try {
        writer = std::make_unique<pqxx::connection>(address);
        pqxx::nontransaction(*writer).exec("SET synchronous_commit TO on");
        Log("cloudd: connected to PostgreSQL again");
    } catch (const std::exception& error) {
        LogError(std::string("cloudd: cannot connect to PostgreSQL: ") + error.what());
    }
    return true;
}

void PostgresStore::SendPushes(const std::vector<std::string>& pushes) {
    // Best effort, as the relay promises: a push lost with the connection is not sent again.
    try {
        for (const std::string& push : pushes)
            pqxx::nontransaction(*writer).exec_params("SELECT pg_notify($1, $2)", kPushChannel, push);
    } catch (const std::exception& error) {
        LogError(std::string("cloudd: a push could not reach the other processes: ") + error.what());
    }
}

// Final: nothing resets isFailed, so Enqueue returns 0 from here on. Flag and queue change under
// one lock, so a batch is either taken here and answered Failed or never accepted. Answer sees the
// flag and calls the registered waiters too, the running group's included.
void PostgresStore::Fail() {
    std::vector<Queued> left;
    {
        std::lock_guard lock(mutex);
        isFailed = true;
        left.swap(pending);
    }
    wake.notify_all();
    Answer(left, std::vector<WriteOutcome>(left.size(), WriteOutcome::Failed));
}

// Calls are gathered under the lock and made after its release, because a done function may enter
// the store again. A conflict is kept only when no waiter is registered, for WaitDurable or
// WhenDurable to pick up later. Groups are answered in ticket order, so the one number
// answeredTicket covers every lower ticket; a failed batch does not raise it.
void PostgresStore::Answer(const std::vector<Queued>& batches, const std::vector<WriteOutcome>& outcomes) {
    std::vector<std::pair<std::function<void(WriteOutcome)>, WriteOutcome>> calls;
    {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < batches.size(); ++i) {
            const uint64_t ticket = batches[i].ticket;
            const auto waiter = waiters.find(ticket);
            if (waiter != waiters.end()) {
                calls.emplace_back(std::move(waiter->second), outcomes[i]);
                waiters.erase(waiter);
            } else if (outcomes[i] == WriteOutcome::Conflict) {
                conflicts.insert(ticket);
            }
            if (outcomes[i] != WriteOutcome::Failed) answeredTicket = std::max(answeredTicket, ticket);
        }
        if (isFailed) {
            for (auto& [ticket, done] : waiters) calls.emplace_back(std::move(done), WriteOutcome::Failed);
            waiters.clear();
        }
    }
    answered.notify_all();
    for (auto& [done, outcome] : calls) done(outcome);
}

// The head and the feed entries after `from`, in one statement (one snapshot): first the
// row (0, head version, null, null), then (1, version, origin, body) in order.
static std::string FeedQuery(uint64_t from) {
    return "SELECT 0 AS kind, version, NULL::text, NULL::text FROM feed_head UNION ALL"
           " SELECT 1, version, origin, body FROM feed WHERE version > " +
           std::to_string(from) + " ORDER BY 1, 2";
}

// Collects entries from + 1 to upTo for conflict checks, and copies into followed those this
// process has not applied. With from 38, appliedVersion 40 and upTo 42, entries 39 to 42 are
// returned but only 41 and 42 are followed. The numbers have to run without a gap: if 39 was
// already deleted, the loop stops at once, expected stays 39, and the throw fails the store rather
// than go on with an incomplete list.
std::vector<std::pair<uint64_t, FeedEntry>> PostgresStore::ReadFeed(const pqxx::result& rows, uint64_t from,
                                                                    uint64_t upTo, FollowedChanges& followed) {
    std::vector<std::pair<uint64_t, FeedEntry>> entries;
    uint64_t expected = from + 1;
    for (const pqxx::row& row : rows) {
        if (row[0].as<int>() == 0) continue;
        const uint64_t version = static_cast<uint64_t>(row[1].as<int64_t>());
        if (version != expected || version > upTo) break;
        ++expected;
        std::string error;
        std::optional<FeedEntry> entry = DecodeFeedEntry(Text(row[3]), error);
        if (!entry) throw StoreFailure("feed entry " + std::to_string(version) + " is unreadable: " + error);
        if (Text(row[2]) == origin) entry->sets.clear();  // already in this tree; kept for no check
        if (version > appliedVersion) {
            for (const auto& set : entry->sets) followed.sets.push_back(set);
            followed.tokens.insert(followed.tokens.end(), entry->tokens.begin(), entry->tokens.end());
            followed.issuedClaims.insert(followed.issuedClaims.end(), entry->issuedClaims.begin(),
                                         entry->issuedClaims.end());
            followed.spentClaims.insert(followed.spentClaims.end(), entry->spentClaims.begin(),
                                        entry->spentClaims.end());
        }
        entries.emplace_back(version, std::move(*entry));
    }
    if (expected <= upTo) {
        throw StoreFailure("this process fell behind the change feed (entry " + std::to_string(expected) +
                           " is gone); restart it");
    }
    return entries;
}

void PostgresStore::CatchUp(FollowedChanges& followed) {
    pqxx::nontransaction session(*writer);
    const pqxx::result rows = session.exec(FeedQuery(appliedVersion));
    const uint64_t head = static_cast<uint64_t>(rows[0][1].as<int64_t>());
    if (head <= appliedVersion) return;
    ReadFeed(rows, appliedVersion, head, followed);
    appliedVersion = head;
    followed.version = head;
}

// Queues the steps that put the stored state of one node back into the tree after a write to it
// was refused. The null removes what the refused write left; the rows above, at and below the node
// then follow. Ancestors are read because the write may have replaced a primitive there.
void PostgresStore::ReadBack(pqxx::transaction_base& transaction, const NodePath& path,
                             FollowedChanges& followed) {
    followed.sets.emplace_back(path, nullptr);
    std::string sql = "SELECT path, value FROM nodes WHERE path IN (";
    for (size_t depth = 0; depth < path.Depth(); ++depth)
        sql += transaction.quote(path.Prefix(depth).Text()) + ", ";
    sql += transaction.quote(path.Text()) + ")";
    // The root reads the whole table. Elsewhere '0' is the byte after '/' and the path column
    // sorts byte-wise, so the range holds just the nodes below: for "users/1" it runs from
    // "users/1/" up to "users/10", which takes "users/1/name" and leaves out "users/10" and
    // "users/12".
    if (path.IsRoot())
        sql = "SELECT path, value FROM nodes";
    else
        sql += " OR (path >= " + transaction.quote(path.Text() + "/") + " AND path < " +
               transaction.quote(path.Text() + "0") + ")";
    // Shorter paths come first, so an ancestor is set before the nodes under it and does not wipe
    // them.
    sql += " ORDER BY length(path)";
    for (const pqxx::row& row : transaction.exec(sql)) {
        std::string error;
        std::optional<NodePath> rowPath = NodePath::Parse(Text(row[0]), error);
        Json value = Json::parse(Text(row[1]), nullptr, false);
        if (!rowPath || value.is_discarded()) throw StoreFailure("the stored row \"" + Text(row[0]) + "\" is unreadable");
        followed.sets.emplace_back(std::move(*rowPath), std::move(value));
    }
}

// Only builds text, which CommitGroup sends with the rest of the group. Deletes come before the
// insert of the same change, and changes keep their order, so a later one wins over an earlier
// one. An issued claim whose hash exists keeps the old row, and spent claims are deleted last, so
// a hash both issued and spent in one batch leaves no row.
std::string PostgresStore::WriteSql(pqxx::transaction_base& transaction, const StoredBatch& batch) const {
    std::string sql;
    const auto quote = [&](const std::string& text) { return transaction.quote(text); };
    for (const StoredChange& change : batch.changes) {
        const std::string path = change.path.Text();
        // A primitive on the way down would shadow the new node; drop it.
        if (change.isPrimitiveAbove && !change.path.IsRoot()) {
            sql += "DELETE FROM nodes WHERE path IN (";
            for (size_t depth = 0; depth < change.path.Depth(); ++depth)
                sql += (depth ? ", " : "") + quote(change.path.Prefix(depth).Text());
            sql += ");";
        }
        if (change.path.IsRoot()) {
            sql += "DELETE FROM nodes;";
        } else {
            const ReplacedRows replaced = RowsReplacedBy(change);
            if (replaced.isOwnRow) sql += "DELETE FROM nodes WHERE path = " + quote(path) + ";";
            if (replaced.isBelow)
                sql += "DELETE FROM nodes WHERE path >= " + quote(path + "/") + " AND path < " + quote(path + "0") + ";";
        }
        // Every leaf below the node in one statement.
        std::string values;
        ForEachStoredLeaf(change.value, path, [&](const std::string& leafPath, const Json& leaf) {
            values += (values.empty() ? "(" : ",(") + quote(leafPath) + "," + quote(DumpJson(leaf)) + ")";
            return true;
        });
        if (!values.empty())
            sql += "INSERT INTO nodes(path, value) VALUES " + values +
                   " ON CONFLICT (path) DO UPDATE SET value = excluded.value;";
    }
    for (const StoredToken& token : batch.tokens) {
        sql += "INSERT INTO tokens(hash, user_id) VALUES (" + quote(token.hash) + "," + quote(token.userId) +
               ") ON CONFLICT (hash) DO UPDATE SET user_id = excluded.user_id;";
    }
    for (const StoredClaim& claim : batch.issuedClaims) {
        sql += "INSERT INTO claims(hash, counter, value, expires_at) VALUES (" + quote(claim.hash) + "," +
               quote(claim.counter) + "," + std::to_string(claim.value) + "," + std::to_string(claim.expiresAt) +
               ") ON CONFLICT DO NOTHING;";
    }
    for (const std::string& hash : batch.spentClaims) sql += "DELETE FROM claims WHERE hash = " + quote(hash) + ";";
    return sql;
}

// Writes one group in one transaction under one new feed version and returns an outcome per batch,
// in order. It raises the head, reads the entries the batches may not have seen, splits the
// batches into accepted and refused, stores the accepted ones with a single feed entry, and reads
// back what the refused ones touched. BEGIN and COMMIT are written by hand so that they can travel
// with other statements.
std::vector<WriteOutcome> PostgresStore::CommitGroup(std::vector<Queued>& batches, FollowedChanges& followed) {
    // Statements go as few round trips as possible: the head's row lock is held from the
    // first one to the commit, and every trip under it delays the other processes' commits.
    pqxx::nontransaction session(*writer);
    bool isOpen = false, isCommitSent = false;
    try {
        uint64_t from = appliedVersion;
        for (const Queued& queued : batches) from = std::min(from, queued.batch.checkedVersion);
        // Taking the head's lock orders this commit after every other process's; the select
        // after it (a statement of its own, so a snapshot of its own) sees all of them.
        isOpen = true;
        const pqxx::result rows =
            session.exec("BEGIN; UPDATE feed_head SET version = version + 1 WHERE id = 1; " + FeedQuery(from));
        // The head is already raised here: if it reads 43, the other commits end at 42 and 43 is
        // this group's.
        const uint64_t mine = static_cast<uint64_t>(rows[0][1].as<int64_t>());
        const std::vector<std::pair<uint64_t, FeedEntry>> entries = ReadFeed(rows, from, mine - 1, followed);

        std::erase_if(rejections,
                      [&](const Rejection& rejection) { return rejection.ticketBound < batches.front().ticket; });
        std::vector<WriteOutcome> outcomes;
        std::vector<const StoredBatch*> accepted;
        std::vector<const StoredBatch*> refused;
        for (const Queued& queued : batches) {
            const StoredBatch& batch = queued.batch;
            // There are three sources of conflict: a feed entry newer than the tree the batch was
            // checked against, a batch refused earlier in this group, and one refused in an
            // earlier group whose repair came too late for this ticket. The last two matter
            // because the check may have relied on values that were never stored.
            bool isConflict = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
                return entry.first > batch.checkedVersion && Overlaps(entry.second, batch);
            });
            isConflict = isConflict || std::any_of(refused.begin(), refused.end(), [&](const StoredBatch* other) {
                             return Overlaps(*other, batch);
                         });
            isConflict = isConflict ||
                         std::any_of(rejections.begin(), rejections.end(), [&](const Rejection& rejection) {
                             return queued.ticket <= rejection.ticketBound && Overlaps(rejection.batch, batch);
                         });
            outcomes.push_back(isConflict ? WriteOutcome::Conflict : WriteOutcome::Durable);
            (isConflict ? refused : accepted).push_back(&batch);
        }
        std::string sql;
        if (!accepted.empty()) {
            // Durable before the answer, whatever the database's or a new session's default.
            sql = "SET LOCAL synchronous_commit TO on;";
            for (const StoredBatch* batch : accepted) sql += WriteSql(session, *batch);
            sql += "INSERT INTO feed(version, origin, body) VALUES (" + std::to_string(mine) + "," +
                   session.quote(origin) + "," + session.quote(EncodeFeedEntry(accepted)) + ");";
            // PostgreSQL delivers this when the transaction commits, so a listener finds the entry
            // already there.
            sql += std::string("NOTIFY ") + kFeedChannel + ";";
            // The comparison with kKeptFeedEntries keeps the unsigned subtraction from wrapping.
            // Claims go one hour (3600000 ms) after they expire.
            if (++commitCount % kCommitsPerCleanup == 0 && mine > kKeptFeedEntries) {
                sql += "DELETE FROM feed WHERE version <= " + std::to_string(mine - kKeptFeedEntries) + ";";
                sql += "DELETE FROM claims WHERE expires_at < extract(epoch from now()) * 1000 - 3600000;";
            }
        }
        // Nothing of this process stored: the head is not raised.
        const std::string end = accepted.empty() ? "ROLLBACK" : "COMMIT";
        if (refused.empty()) {
            // Set before the call, because a connection lost during it leaves the commit's fate
            // unknown. With nothing accepted there is nothing in doubt and the group can be tried
            // again.
            isCommitSent = !accepted.empty();
            session.exec(sql + end);
        } else {
            if (!sql.empty()) session.exec(sql);
            // Read back after this group's own rows, which the refused writes may have been checked after.
            for (const StoredBatch* batch : refused) {
                for (const StoredChange& change : batch->changes) ReadBack(session, change.path, followed);
                // A claim the refused write spent is still the device's to use.
                for (const std::string& hash : batch->spentClaims) {
                    for (const pqxx::row& row : session.exec(
                             "SELECT hash, counter, value, expires_at FROM claims WHERE hash = " + session.quote(hash))) {
                        followed.issuedClaims.push_back(
                            {Text(row[0]), Text(row[1]), row[2].as<int64_t>(), row[3].as<int64_t>()});
                    }
                }
            }
            isCommitSent = !accepted.empty();
            session.exec(end);
        }
        isOpen = false;
        // Without a commit of its own the process has still read the feed up to mine - 1.
        appliedVersion = accepted.empty() ? mine - 1 : mine;
        followed.version = appliedVersion;
        // Bounded once the repairs are in the tree (RunCommitter).
        for (const StoredBatch* batch : refused) rejections.push_back({UINT64_MAX, *batch});
        return outcomes;
    } catch (const pqxx::broken_connection& error) {
        // The caller retries after a broken connection but not after a commit in doubt, since
        // writing the group again could apply it twice.
        if (isCommitSent) throw pqxx::in_doubt_error(error.what());
        throw;
    } catch (...) {
        if (isOpen) {
            try {
                session.exec("ROLLBACK");
            } catch (const std::exception&) {
                // The connection is gone too; the server rolls the block back itself.
            }
        }
        throw;
    }
}

}  // namespace sf::cloudd
