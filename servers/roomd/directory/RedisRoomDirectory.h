// The room directory shared by several roomd processes through one Redis server.
// Each process claims its room names there (one key a name, held with a time to live),
// and publishes its rooms (one record a process) with a heartbeat that refreshes both;
// it reads the other processes' records into its RoomDirectory, so their rooms are
// listed, found by random join and joined by name (a join by name not seen yet asks
// Redis for the holder). A process that dies stops refreshing, so its rooms and
// names leave the directory within the time to live. Key layout: DirectoryRecord.h.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "roomd/core/RoomDirectory.h"
#include "roomd/core/SharedRoomNames.h"
#include "roomd/directory/RedisConnection.h"

namespace sf {

struct RedisRoomDirectorySettings {
    RedisAddress address;
    std::string keyPrefix = "squadfall:roomd:";
    // How long a name and a record outlive their last heartbeat; the heartbeat comes
    // three times in that span, so one lost beat loses nothing.
    std::chrono::milliseconds timeToLive{3000};
    std::chrono::milliseconds commandTimeout{500};
    std::string processId;  // empty: a random one
};

class RedisRoomDirectory : public SharedRoomNames {
public:
    RedisRoomDirectory(std::shared_ptr<RoomDirectory> directory, RedisRoomDirectorySettings settings);
    ~RedisRoomDirectory() override;
    RedisRoomDirectory(const RedisRoomDirectory&) = delete;
    RedisRoomDirectory& operator=(const RedisRoomDirectory&) = delete;

    // One heartbeat: publishes this process's rooms, refreshes its names, reads the
    // other processes' rooms. False when Redis did not answer (`LastError` says why).
    bool Beat();
    // Beats on a thread of its own until Stop.
    void Start();
    // Stops beating and takes this process's rooms and names out of the directory.
    void Stop();

    const std::string& ProcessId() const { return settings.processId; }
    std::string LastError() const;

    NameClaim Claim(const std::string& name, const LoopAddress& holder) override;
    void Release(const std::string& name) override;
    std::optional<LoopAddress> FindElsewhere(const std::string& name) override;

private:
    std::string RecordKey(const std::string& processId) const;
    std::string NameKey(const std::string& name) const;
    std::vector<std::string> ClaimCommand(const std::string& name, const LoopAddress& holder) const;
    bool Publish();
    bool ReadOthers();
    void NoteOutcome(bool isAnswered, const std::string& error);

    std::shared_ptr<RoomDirectory> directory;
    RedisRoomDirectorySettings settings;
    // The heartbeat's connection, and the loops' connection (under its lock).
    RedisConnection beatConnection;
    std::mutex namesMutex;
    RedisConnection namesConnection;
    std::chrono::steady_clock::time_point lastRead = std::chrono::steady_clock::now();
    std::set<std::string> conflictsLogged;
    std::set<std::string> faultyRecordsLogged;
    mutable std::mutex stateMutex;
    bool isUnreachable = false;
    std::string lastError;
    std::thread thread;
    std::condition_variable wake;
    bool isStopping = false;
};

}  // namespace sf
