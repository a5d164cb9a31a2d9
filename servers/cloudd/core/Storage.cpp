/*
 * Writes batches of changes and tokens to SQLite on one committer thread and reads the stored rows
 * back. Enqueuing adds a batch under the mutex and hands out a ticket; RunCommitter takes the
 * whole queue, commits it as one transaction with the mutex free and raises committedTicket, which
 * releases WaitDurable and the WhenDurable callbacks. The first failed commit sets isFailed for
 * good: the thread ends and later batches get ticket 0. Load uses the committer's connection
 * without a lock, so it must not overlap a commit.
 */
#include "cloudd/core/Storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "base/Log.h"
#include "cloudd/core/StoredRows.h"

namespace sf::cloudd {

// A prepared statement, reset after every use.
class Storage::Statement {
public:
    Statement(sqlite3* database, const char* sql) {
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
            LogError(std::string("cloudd: cannot prepare statement: ") + sqlite3_errmsg(database));
            statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return statement != nullptr; }
    // Binds the texts in order and steps until done.
    bool Run(std::initializer_list<std::string_view> texts) {
        int position = 1;
        for (const std::string_view text : texts) {
            sqlite3_bind_text(statement, position++, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
        // These statements return no rows, so SQLITE_DONE is the one success. The result is kept
        // before the reset that makes the statement usable again.
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result == SQLITE_DONE;
    }

private:
    sqlite3_stmt* statement = nullptr;
};

std::unique_ptr<Storage> Storage::Open(const std::string& directory, StorageSettings settings) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const std::string file = (std::filesystem::path(directory) / "cloud.sqlite").string();
    sqlite3* database = nullptr;
    // NOMUTEX leaves out SQLite's own locking, so only one thread at a time may use this
    // connection: the opener first, then the committer, and the destructor after the join.
    if (sqlite3_open_v2(file.c_str(), &database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        LogError("cloudd: cannot open database " + file + ": " +
                 (database ? sqlite3_errmsg(database) : "no memory"));
        sqlite3_close(database);
        return nullptr;
    }
    // From here the object owns the connection, so each early return below closes it through the
    // destructor, which copes with statements, checkpointer and thread that do not exist yet.
    std::unique_ptr<Storage> storage(new Storage(database, settings));
    // Durable rests on synchronous=FULL: in WAL mode it syncs the log at each commit, where NORMAL
    // could lose the latest commits on a power cut.
    const bool isReady =
        storage->Execute("PRAGMA journal_mode=WAL") && storage->Execute("PRAGMA synchronous=FULL") &&
        storage->Execute("PRAGMA busy_timeout=10000") &&
        // The committer finds the pages it changes in its own cache instead of reading them back.
        storage->Execute("PRAGMA cache_size=-65536") &&
        storage->Execute(
            "CREATE TABLE IF NOT EXISTS nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID") &&
        storage->Execute(
            "CREATE TABLE IF NOT EXISTS tokens(hash TEXT PRIMARY KEY, user_id TEXT NOT NULL) WITHOUT ROWID");
    if (!isReady) return nullptr;
    storage->deleteExact = std::make_unique<Statement>(database, "DELETE FROM nodes WHERE path = ?1");
    storage->deleteRange =
        std::make_unique<Statement>(database, "DELETE FROM nodes WHERE path >= ?1 AND path < ?2");
    storage->deleteAll = std::make_unique<Statement>(database, "DELETE FROM nodes");
    storage->insertLeaf =
        std::make_unique<Statement>(database, "INSERT OR REPLACE INTO nodes(path, value) VALUES(?1, ?2)");
    storage->insertToken =
        std::make_unique<Statement>(database, "INSERT OR REPLACE INTO tokens(hash, user_id) VALUES(?1, ?2)");
    for (const auto* statement : {&storage->deleteExact, &storage->deleteRange, &storage->deleteAll,
                                  &storage->insertLeaf, &storage->insertToken}) {
        if (!(*statement)->IsValid()) return nullptr;
    }
    // The checkpointer opens the file without the CREATE flag, so the database has to exist by
    // now. It must also be set before the hook, because NoteCommit uses it unchecked.
    storage->checkpointer = WalCheckpointer::Open(file, settings.checkpointFrames);
    if (!storage->checkpointer) return nullptr;
    // Our hook replaces SQLite's automatic checkpoint, which would run inside a commit.
    sqlite3_wal_hook(database, &Storage::NoteCommit, storage.get());
    // Started last, since the thread may use the statements and the checkpointer at once.
    storage->committer = std::thread([raw = storage.get()] { raw->RunCommitter(); });
    return storage;
}

Storage::Storage(sqlite3* database, StorageSettings settings) : database(database), settings(settings) {}

// SQLite calls this after a commit, on the committing thread, with the number of pages in the log;
// that is why logFrames needs no lock. A result other than SQLITE_OK would make the commit report
// an error although its data is written.
int Storage::NoteCommit(void* context, sqlite3*, const char*, int frames) {
    auto* storage = static_cast<Storage*>(context);
    storage->logFrames = frames;
    storage->checkpointer->NoteLogFrames(frames);
    return SQLITE_OK;
}

// Called with the mutex free, because the wait can last up to the 10 second busy timeout and
// batches must still be accepted meanwhile. After a failure logFrames keeps its value, and the
// check after the next commit decides whether to try again.
void Storage::RestartLog() {
    // Waits (busy timeout) for a background checkpoint, copies what is left and lets the
    // next commit write the log from its start again.
    const int result =
        sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    if (result == SQLITE_OK) {
        logFrames = 0;
    } else {
        LogError(std::string("cloudd: log restart failed: ") + sqlite3_errmsg(database));
    }
}

Storage::~Storage() {
    {
        // Set under the mutex, so the committer cannot miss it between testing its condition and
        // falling asleep. What is still queued gets written before the thread ends, unless a
        // commit fails.
        std::lock_guard lock(mutex);
        isStopping = true;
    }
    queued.notify_all();
    if (committer.joinable()) committer.join();
    // The statements must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY
    // while one is left, and the connection would stay open.
    checkpointer.reset();
    deleteExact.reset();
    deleteRange.reset();
    deleteAll.reset();
    insertLeaf.reset();
    insertToken.reset();
    sqlite3_close(database);
}

bool Storage::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        LogError(std::string("cloudd: ") + sql + " failed: " + (message ? message : "unknown error"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Storage::LoadTree(JsonTree& tree) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database, "SELECT path, value FROM nodes", -1, &raw, nullptr) != SQLITE_OK) {
        LogError(std::string("cloudd: cannot read nodes: ") + sqlite3_errmsg(database));
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    int result;
    while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* pathText = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const auto* valueText = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        std::string error;
        const std::optional<NodePath> path = NodePath::Parse(pathText ? pathText : "", error);
        // The last argument turns exceptions off, so broken text comes back as a discarded value
        // and is caught by the check below.
        Json value = Json::parse(valueText ? valueText : "", nullptr, false);
        if (!path || value.is_discarded() || value.is_object() || value.is_array()) {
            // Dropping the row would silently lose an acknowledged write; refuse to start instead.
            const std::string shown = pathText ? std::string(pathText).substr(0, 300) : "";
            LogError("cloudd: cannot load the stored row \"" + shown + "\"" +
                     (pathText && shown.size() < std::strlen(pathText)
                          ? "... (" + std::to_string(std::strlen(pathText)) + " bytes)"
                          : "") +
                     ": " + (!path ? error : "its value is not a JSON leaf") +
                     "; fix or remove it in nodes of cloud.sqlite before starting again");
            return false;
        }
        tree.Set(*path, std::move(value));
    }
    // The loop ends on anything but a row; only SQLITE_DONE means the whole table was read, so a
    // read error half way fails the load.
    return result == SQLITE_DONE;
}

bool Storage::Load(JsonTree& tree, LoadedState& state) {
    return LoadTree(tree) && LoadTokens(state.tokens);
}

bool Storage::LoadTokens(std::vector<StoredToken>& tokens) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database, "SELECT hash, user_id FROM tokens", -1, &raw, nullptr) != SQLITE_OK) {
        LogError(std::string("cloudd: cannot read tokens: ") + sqlite3_errmsg(database));
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    int result;
    while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
        // Neither column can hold NULL: user_id by its constraint, hash as the primary key of a
        // WITHOUT ROWID table.
        tokens.push_back({reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(raw, 1))});
    }
    return result == SQLITE_DONE;
}

uint64_t Storage::Enqueue(StoredBatch batch) {
    const uint64_t ticket = EnqueueQuietly(std::move(batch));
    WakeCommitter();
    return ticket;
}

// Queues without waking the committer, so a caller can queue several batches and wake it once.
// Tickets start at 1, which leaves 0 for a refused batch. Push and count share one lock, so
// tickets follow the order of the queue.
uint64_t Storage::EnqueueQuietly(StoredBatch batch) {
    std::lock_guard lock(mutex);
    if (isFailed || isStopping) return 0;
    pending.push_back(std::move(batch));
    return ++lastTicket;
}

void Storage::WakeCommitter() { queued.notify_one(); }

WriteOutcome Storage::WaitDurable(uint64_t ticket) {
    if (ticket == 0) return WriteOutcome::Failed;
    std::unique_lock lock(mutex);
    committed.wait(lock, [&] { return committedTicket >= ticket || isFailed; });
    // The ticket is tested before the failure: a batch committed earlier stays Durable even if a
    // later commit failed.
    return committedTicket >= ticket ? WriteOutcome::Durable : WriteOutcome::Failed;
}

void Storage::WhenDurable(uint64_t ticket, std::function<void(WriteOutcome)> done) {
    std::unique_lock lock(mutex);
    if (ticket != 0 && committedTicket < ticket && !isFailed) {
        waiters.emplace_back(ticket, std::move(done));
        return;
    }
    const bool isDurable = ticket != 0 && committedTicket >= ticket;
    // An answer that is already known is given on the caller's thread, otherwise the committer
    // gives it. The mutex is released first, so done may call back into the store.
    lock.unlock();
    done(isDurable ? WriteOutcome::Durable : WriteOutcome::Failed);
}

void Storage::RunCommitter() {
    std::unique_lock lock(mutex);
    while (true) {
        queued.wait(lock, [&] { return !pending.empty() || isStopping; });
        if (pending.empty()) return;  // stopping with nothing left to write
        if (pending.size() == 1 && !isStopping) {
            // A lone batch: let the loops that are in the middle of a write queue theirs
            // first, so one commit (its log header and pages) carries more of them.
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        }
        std::vector<Batch> batches;
        batches.swap(pending);
        // Read under the same lock as the swap, so it is the ticket of the last batch taken. With
        // tickets 5, 6 and 7 queued upTo is 7; a batch that gets 8 during the commit waits for the
        // next round.
        const uint64_t upTo = lastTicket;
        lock.unlock();
        const bool isCommitted = CommitBatches(batches);
        lock.lock();
        if (isCommitted) {
            committedTicket = upTo;
        } else {
            isFailed = true;
            pending.clear();
        }
        committed.notify_all();
        std::vector<std::pair<uint64_t, std::function<void(WriteOutcome)>>> answered;
        const auto isAnswered = [&](const auto& waiter) {
            return isFailed || waiter.first <= committedTicket;
        };
        // Moves the answered waiters to the front and keeps their order, so callbacks run in the
        // order they were registered.
        const auto firstLeft = std::stable_partition(waiters.begin(), waiters.end(), isAnswered);
        std::move(waiters.begin(), firstLeft, std::back_inserter(answered));
        waiters.erase(waiters.begin(), firstLeft);
        const bool isDurable = !isFailed;
        lock.unlock();
        // Run without the mutex, since a callback may enqueue again. It must not wait for a new
        // ticket, because this is the thread that would commit it.
        for (auto& [ticket, done] : answered) done(isDurable ? WriteOutcome::Durable : WriteOutcome::Failed);
        lock.lock();
        if (isFailed) return;
        if (logFrames >= settings.logFramesLimit) {
            lock.unlock();
            RestartLog();
            lock.lock();
        }
    }
}

bool Storage::CommitBatches(const std::vector<Batch>& batches) {
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not in the middle of the batches. They are applied in queue order, so the last change to a
    // path wins, and one failed row rolls back the whole group.
    if (!Execute("BEGIN IMMEDIATE")) return false;
    for (const Batch& batch : batches) {
        for (const StoredChange& change : batch.changes) {
            if (!WriteChange(change)) {
                LogError(std::string("cloudd: write failed: ") + sqlite3_errmsg(database));
                Execute("ROLLBACK");
                return false;
            }
        }
        for (const StoredToken& token : batch.tokens) {
            if (!insertToken->Run({token.hash, token.userId})) {
                LogError(std::string("cloudd: token write failed: ") + sqlite3_errmsg(database));
                Execute("ROLLBACK");
                return false;
            }
        }
    }
    if (!Execute("COMMIT")) {
        Execute("ROLLBACK");
        return false;
    }
    return true;
}

bool Storage::WriteChange(const StoredChange& change) {
    const std::string path = change.path.Text();
    // A primitive on the way down would shadow the new node; drop it.
    if (change.isPrimitiveAbove) {
        // Covers the root down to the parent, not the node itself: for a/b/c the rows of the root,
        // a and a/b.
        for (size_t depth = 0; depth < change.path.Depth(); ++depth) {
            if (!deleteExact->Run({change.path.Prefix(depth).Text()})) return false;
        }
    }
    if (change.path.IsRoot()) {
        if (!deleteAll->Run({})) return false;
    } else {
        const ReplacedRows replaced = RowsReplacedBy(change);
        if (replaced.isOwnRow && !deleteExact->Run({path})) return false;
        // The character after "/" is "0", so for path a the range takes a/b and a/b/c but leaves
        // a, a0 and ab.
        if (replaced.isBelow && !deleteRange->Run({path + "/", path + "0"})) return false;
    }
    // Must follow the deletes, which would otherwise remove the new rows. A null value has no
    // leaves, so such a change only deletes.
    return ForEachStoredLeaf(change.value, path, [this](const std::string& leafPath, const Json& leaf) {
        return insertLeaf->Run({leafPath, DumpJson(leaf)});
    });
}

}  // namespace sf::cloudd
