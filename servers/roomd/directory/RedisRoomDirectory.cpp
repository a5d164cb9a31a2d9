/*
 * Shares this process's rooms through Redis and brings in those of the others. A background thread
 * beats three times per time to live: it writes the process's record, renews its name claims, then
 * reads the other records and replaces the remote rooms in the local directory. Claim, Release and
 * FindElsewhere run on the callers' threads over a second connection under namesMutex, so they do
 * not wait for a beat. stateMutex guards the stop flag and the reported outcome. Keys carry a time
 * to live, so the entries of a process that dies lapse by themselves.
 */
#include "roomd/directory/RedisRoomDirectory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <random>

#include "base/Log.h"
#include "roomd/directory/DirectoryRecord.h"

namespace sf {
namespace {

// Takes or refreshes a name unless another process holds it:
// KEYS[1] name key, ARGV[1] holder text, ARGV[2] time to live in ms, ARGV[3] process id.
const std::string kClaimScript = R"(
local held = redis.call('GET', KEYS[1])
if held and string.sub(held, 1, #ARGV[3] + 1) ~= ARGV[3] .. ' ' then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return 1)";
// Deletes a name only while this process holds it: KEYS[1] name key, ARGV[1] process id.
const std::string kReleaseScript = R"(
local held = redis.call('GET', KEYS[1])
if held and string.sub(held, 1, #ARGV[1] + 1) == ARGV[1] .. ' ' then return redis.call('DEL', KEYS[1]) end
return 0)";

constexpr std::size_t kKeysPerRead = 256;
// Bounds the scan if the server's cursor does not come back to 0.
constexpr int kMaxScanRounds = 100000;

// Sixteen hex digits, or 64 random bits, which IsValidProcessId accepts.
std::string RandomProcessId() {
    std::random_device device;
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) id.push_back(kDigits[device() % 16]);
    return id;
}

// The prefix as a SCAN pattern that matches only itself.
std::string GlobEscaped(const std::string& text) {
    // A prefix such as "a*b:" becomes "a\*b:", so its star is matched literally and not as a
    // wildcard.
    std::string escaped;
    for (const char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

}  // namespace

// The connections read the address from the settings member, because the parameter has been moved
// from. The settings must therefore be declared before both connections in the class.
RedisRoomDirectory::RedisRoomDirectory(std::shared_ptr<RoomDirectory> directoryIn,
                                       RedisRoomDirectorySettings settingsIn)
    : directory(std::move(directoryIn)),
      settings(std::move(settingsIn)),
      beatConnection(settings.address, settings.commandTimeout),
      namesConnection(settings.address, settings.commandTimeout) {
    // An empty or malformed id would break the holder text and the scripts' comparison. With a
    // random id, names left from an earlier run count as another process's until they lapse; a
    // fixed id can take them back at once.
    if (!IsValidProcessId(settings.processId)) settings.processId = RandomProcessId();
}

// Ends the thread but leaves the keys in Redis to lapse; Stop is what removes them. The lock is
// let go before joining because the thread needs it to wake and see the flag.
RedisRoomDirectory::~RedisRoomDirectory() {
    std::unique_lock lock(stateMutex);
    if (!thread.joinable()) return;
    isStopping = true;
    lock.unlock();
    wake.notify_all();
    thread.join();
}

// ReadOthers also calls this with an empty id to get the common start of all record keys.
std::string RedisRoomDirectory::RecordKey(const std::string& processId) const {
    return settings.keyPrefix + "process:" + processId;
}

std::string RedisRoomDirectory::NameKey(const std::string& name) const {
    return settings.keyPrefix + "room:" + name;
}

// The holder text starts with the same process id that is passed last, so the script recognises a
// name this process already holds and renews it. Both Claim and each beat use this command.
std::vector<std::string> RedisRoomDirectory::ClaimCommand(const std::string& name,
                                                          const LoopAddress& holder) const {
    return {"EVAL",
            kClaimScript,
            "1",
            NameKey(name),
            EncodeNameHolder(NameHolder{settings.processId, holder}),
            std::to_string(settings.timeToLive.count()),
            settings.processId};
}

std::string RedisRoomDirectory::LastError() const {
    std::lock_guard lock(stateMutex);
    return lastError;
}

// Logs only when the state changes, so a long outage gives one error and one recovery line. Takes
// stateMutex, so callers must not hold it.
void RedisRoomDirectory::NoteOutcome(bool isAnswered, const std::string& error) {
    std::lock_guard lock(stateMutex);
    if (!isAnswered) lastError = error;
    // Equal means no change: answered while reachable, or unanswered while already unreachable.
    // The newest error has been stored by then, and it stays readable after recovery.
    if (isAnswered == !isUnreachable) return;
    isUnreachable = !isAnswered;
    if (isUnreachable) {
        LogError("roomd: the room directory at " + settings.address.Describe() +
                 " cannot be reached: " + error);
    } else {
        Log("roomd: the room directory at " + settings.address.Describe() + " answers again");
    }
}

bool RedisRoomDirectory::Beat() {
    // Others are not read when publishing failed, so an unreachable server costs one failed step
    // per beat.
    const bool isRead = Publish() && ReadOthers();
    // Without answers nobody can say the other processes still hold their rooms.
    if (!isRead && std::chrono::steady_clock::now() - lastRead > settings.timeToLive) {
        directory->ReplaceRemoteRooms({});
    }
    return isRead;
}

bool RedisRoomDirectory::Publish() {
    const std::vector<std::pair<std::string, LoopAddress>> names = directory->HeldNames();
    std::vector<std::vector<std::string>> commands;
    commands.reserve(names.size() + 1);
    const Packet record = EncodeProcessRecord(directory->PublishedRooms());
    // The record must stay the first command: replies[0] is checked as its answer, and replies[i +
    // 1] belongs to names[i].
    commands.push_back({"SET", RecordKey(settings.processId), std::string(record.begin(), record.end()), "PX",
                        std::to_string(settings.timeToLive.count())});
    for (const auto& [name, holder] : names) commands.push_back(ClaimCommand(name, holder));
    const std::vector<RedisReplyPtr> replies = beatConnection.Run(commands);
    if (replies.empty()) {
        NoteOutcome(false, beatConnection.LastError());
        return false;
    }
    if (IsReplyError(replies[0].get())) {
        NoteOutcome(false, "the record was refused: " + ReplyText(replies[0].get()).value_or("no answer"));
        return false;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i].first;
        // A successful claim forgets the earlier conflict, so a new one is logged again; until
        // then a lasting conflict is logged once and not on every beat.
        if (ReplyInteger(replies[i + 1].get()) == 1) {
            conflictsLogged.erase(name);
        } else if (conflictsLogged.insert(name).second) {
            LogError("roomd: room \"" + name +
                     "\" is held by another process in the room directory; "
                     "players joining it by name elsewhere are sent there");
        }
    }
    return true;
}

// Works in two steps: SCAN gathers the keys, then MGET fetches the values in batches. An early
// return leaves the remote rooms and lastRead as they were, so Beat can judge how old they are.
bool RedisRoomDirectory::ReadOthers() {
    const std::string pattern = GlobEscaped(RecordKey("")) + "*";
    const std::string ownKey = RecordKey(settings.processId);
    std::vector<std::string> keys;
    std::string cursor = "0";
    for (int round = 0; round < kMaxScanRounds; ++round) {
        const RedisReplyPtr reply = beatConnection.Run({"SCAN", cursor, "MATCH", pattern, "COUNT", "1000"});
        // The shape is checked before the elements are used: SCAN answers with the next cursor and
        // an array of keys.
        if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2 ||
            reply->element[1]->type != REDIS_REPLY_ARRAY) {
            NoteOutcome(false, reply ? "unexpected answer to SCAN" : beatConnection.LastError());
            return false;
        }
        const std::optional<std::string> next = ReplyText(reply->element[0]);
        if (!next) {
            NoteOutcome(false, "unexpected cursor from SCAN");
            return false;
        }
        for (std::size_t i = 0; i < reply->element[1]->elements; ++i) {
            const std::optional<std::string> key = ReplyText(reply->element[1]->element[i]);
            // This process's own rooms are already in the local directory and would otherwise
            // appear twice.
            if (key && *key != ownKey) keys.push_back(*key);
        }
        cursor = *next;
        // Redis ends a scan by returning cursor 0, the same value that starts one; a round without
        // keys does not mean the end.
        if (cursor == "0") break;
    }
    // The same order every beat, so the room list changes only when the rooms do.
    std::sort(keys.begin(), keys.end());
    // SCAN may return a key more than once, and each copy would add its rooms again. unique
    // removes only neighbours, so it relies on the sort.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<PublishedRoom> remote;
    // Batches keep each reply bounded in keys: 600 keys are read as 256, 256 and 88.
    for (std::size_t start = 0; start < keys.size(); start += kKeysPerRead) {
        std::vector<std::string> command{"MGET"};
        const std::size_t end = std::min(keys.size(), start + kKeysPerRead);
        command.insert(command.end(), keys.begin() + static_cast<std::ptrdiff_t>(start),
                       keys.begin() + static_cast<std::ptrdiff_t>(end));
        const RedisReplyPtr reply = beatConnection.Run(command);
        // MGET answers in key order with one element per key, nil for a missing one. The count
        // check is what lets keys[start + i] name the record of element i.
        if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != end - start) {
            NoteOutcome(false, reply ? "unexpected answer to MGET" : beatConnection.LastError());
            return false;
        }
        for (std::size_t i = 0; i < reply->elements; ++i) {
            const std::optional<std::string> value = ReplyText(reply->element[i]);
            if (!value) continue;  // expired since the scan
            const std::string& key = keys[start + i];
            std::string error;
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(value->data()), value->size());
            std::optional<std::vector<PublishedRoom>> rooms = DecodeProcessRecord(bytes, error);
            if (!rooms) {
                // Logged once per key until the record reads again. One faulty record costs only
                // its own process's rooms; the others are still taken.
                if (faultyRecordsLogged.insert(key).second) {
                    LogWarning("roomd: the room directory's record " + key + " does not read (" + error +
                               "); its rooms are left out");
                }
                continue;
            }
            faultyRecordsLogged.erase(key);
            for (PublishedRoom& room : *rooms) remote.push_back(std::move(room));
        }
    }
    // Reached only after each batch was answered, so the remote rooms are replaced in one step and
    // not from half a read.
    directory->ReplaceRemoteRooms(std::move(remote));
    lastRead = std::chrono::steady_clock::now();
    // The one place that reports an answer, so the directory counts as reachable again only after
    // a full beat.
    NoteOutcome(true, {});
    return true;
}

// A second call while the thread exists does nothing. The new thread waits for stateMutex until
// this function returns, so it starts its loop after the member is assigned.
void RedisRoomDirectory::Start() {
    std::lock_guard lock(stateMutex);
    if (thread.joinable()) return;
    isStopping = false;
    thread = std::thread([this] {
        std::unique_lock wait(stateMutex);
        while (!isStopping) {
            // Beat talks to the server and takes stateMutex in NoteOutcome, so holding the lock
            // here would deadlock.
            wait.unlock();
            Beat();
            wait.lock();
            // A third of the time to live leaves room for a missed beat before the keys lapse. The
            // flag is tested under the lock, so a stop set during a beat ends the wait at once.
            wake.wait_for(wait, settings.timeToLive / 3, [this] { return isStopping; });
        }
    });
}

void RedisRoomDirectory::Stop() {
    {
        std::unique_lock lock(stateMutex);
        isStopping = true;
    }
    wake.notify_all();
    // The join must come before the commands below: they use the beat's connection, which has no
    // lock, and a later beat would write the record again.
    if (thread.joinable()) thread.join();
    std::vector<std::vector<std::string>> commands{{"DEL", RecordKey(settings.processId)}};
    for (const auto& [name, holder] : directory->HeldNames()) {
        // The script deletes a name only if this process still holds it, so a name in conflict
        // stays with its holder.
        commands.push_back({"EVAL", kReleaseScript, "1", NameKey(name), settings.processId});
    }
    if (beatConnection.Run(commands).empty()) NoteOutcome(false, beatConnection.LastError());
}

NameClaim RedisRoomDirectory::Claim(const std::string& name, const LoopAddress& holder) {
    RedisReplyPtr reply;
    std::string error;
    {
        // The lock also covers copying the error, because LastError returns a reference that
        // another thread's call could change.
        std::lock_guard lock(namesMutex);
        reply = namesConnection.Run(ClaimCommand(name, holder));
        error = namesConnection.LastError();
    }
    const std::optional<long long> claimed = ReplyInteger(reply.get());
    // No integer means no reply or a Redis error; neither says who holds the name, so it is not
    // reported as Taken.
    if (!claimed) {
        NoteOutcome(false,
                    reply ? "the claim was refused: " + ReplyText(reply.get()).value_or("no answer") : error);
        return NameClaim::Unreachable;
    }
    return *claimed == 1 ? NameClaim::Claimed : NameClaim::Taken;
}

void RedisRoomDirectory::Release(const std::string& name) {
    std::lock_guard lock(namesMutex);
    // A name not released now lapses with its time to live.
    namesConnection.Run({"EVAL", kReleaseScript, "1", NameKey(name), settings.processId});
}

// An empty result covers several cases: no holder, no answer, a holder text that does not read, or
// this process itself. It does not show that a name is free; Claim tells these cases apart.
std::optional<LoopAddress> RedisRoomDirectory::FindElsewhere(const std::string& name) {
    RedisReplyPtr reply;
    {
        std::lock_guard lock(namesMutex);
        reply = namesConnection.Run({"GET", NameKey(name)});
    }
    const std::optional<std::string> text = ReplyText(reply.get());
    if (!text) return std::nullopt;
    std::string error;
    const std::optional<NameHolder> holder = DecodeNameHolder(*text, error);
    if (!holder) {
        LogWarning("roomd: the room directory's holder of \"" + name + "\" does not read (" + error + ")");
        return std::nullopt;
    }
    if (holder->processId == settings.processId) return std::nullopt;
    return holder->address;
}

}  // namespace sf
