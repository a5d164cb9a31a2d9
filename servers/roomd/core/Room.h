// One room of the room server: its options and properties, its player slots (active
// or kept for a rejoin), the master client and the buffered remote calls in sending
// order. Pure state with its rules; RoomServer decides who hears about each change.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "roomd/wire/Messages.h"

namespace sf {

using PeerId = std::uint32_t;

// What a room's buffered calls hold, in calls and encoded bytes.
struct BufferedUsage {
    std::size_t calls = 0;
    std::size_t bytes = 0;
};

struct RoomPlayerSlot {
    std::int32_t actorNumber = 0;
    PeerId peer = 0;  // 0 while inactive
    std::string nickname;
    ValueMap properties;
    bool isInactive = false;
    double inactiveSince = 0;
    std::uint64_t rejoinToken = 0;
};

class Room {
public:
    Room(std::string name, RoomOptions options, ValueMap properties);

    const std::string& Name() const { return name; }
    const RoomOptions& Options() const { return options; }
    const ValueMap& Properties() const { return properties; }
    std::int32_t MasterActorNumber() const { return masterActorNumber; }
    const std::vector<RpcEvent>& BufferedCalls() const { return bufferedCalls; }

    int ActivePlayerCount() const;
    // Slots in use, inactive ones included: what counts against the maximum.
    int SlotCount() const { return static_cast<int>(players.size()); }
    bool IsFull() const { return SlotCount() >= options.maxPlayers; }
    bool IsEmpty() const { return players.empty(); }
    bool HasActivePlayers() const { return ActivePlayerCount() > 0; }

    RoomPlayerSlot& AddPlayer(PeerId peer, std::string nickname, ValueMap playerProperties,
                              std::uint64_t token);
    RoomPlayerSlot* FindPlayer(std::int32_t actorNumber);
    RoomPlayerSlot* FindByToken(std::uint64_t token);
    void RemovePlayer(std::int32_t actorNumber);
    void MarkInactive(std::int32_t actorNumber, double now);
    // Slots inactive since before `cutoff`, which are then removed.
    std::vector<std::int32_t> RemoveInactiveBefore(double cutoff);

    // Makes the lowest active actor master when the master is gone or inactive.
    // True when the master changed.
    bool RepairMaster();

    // Merges `changes` (Null deletes); returns the changes that took effect.
    ValueMap MergeProperties(const ValueMap& changes);
    static ValueMap MergeInto(ValueMap& target, const ValueMap& changes);
    void SetOpenAndVisible(bool isOpen, bool isVisible);
    bool TouchesLobbyProperties(const ValueMap& changes) const;

    // `bytes` is what the call costs against the budgets (its encoded size).
    void AddBufferedCall(RpcEvent call, std::size_t bytes);
    // Removes every buffered call of `actorNumber`; returns how many went.
    std::size_t RemoveBufferedCalls(std::int32_t actorNumber);
    const BufferedUsage& BufferedTotal() const { return bufferedTotal; }
    BufferedUsage BufferedOf(std::int32_t actorNumber) const;

    std::vector<PeerId> ActivePeers(PeerId except = 0) const;
    std::vector<PlayerRecord> PlayerRecords() const;
    PlayerRecord RecordOf(const RoomPlayerSlot& slot) const;
    RoomListEntry ListEntry() const;

private:
    std::string name;
    RoomOptions options;
    ValueMap properties;
    std::map<std::int32_t, RoomPlayerSlot> players;  // by actor number, so the lowest comes first
    std::int32_t nextActorNumber = 1;
    std::int32_t masterActorNumber = 0;
    std::vector<RpcEvent> bufferedCalls;
    std::vector<std::size_t> bufferedBytes;  // beside bufferedCalls, one per call
    BufferedUsage bufferedTotal;
    std::map<std::int32_t, BufferedUsage> bufferedByActor;
};

}  // namespace sf
