/*
 * Applies joins, drops, property merges and buffered calls to one room's state, and reports back
 * what really changed so that the caller can announce it. Actor numbers only go up, so the lowest
 * active one is also the longest-standing player. Removing or dropping a player touches neither
 * the master nor the buffered calls: the caller follows up with RepairMaster and
 * RemoveBufferedCalls.
 */
#include "roomd/core/Room.h"

#include <algorithm>

namespace sf {

Room::Room(std::string name, RoomOptions options, ValueMap initialProperties)
    : name(std::move(name)), options(std::move(options)) {
    // Merged rather than copied, so Null values among the initial properties are left out.
    MergeInto(properties, initialProperties);
}

int Room::ActivePlayerCount() const {
    return static_cast<int>(std::count_if(players.begin(), players.end(),
                                          [](const auto& entry) { return !entry.second.isInactive; }));
}

RoomPlayerSlot& Room::AddPlayer(PeerId peer, std::string nickname, ValueMap playerProperties,
                                std::uint64_t token) {
    RoomPlayerSlot slot;
    slot.actorNumber = nextActorNumber++;
    slot.peer = peer;
    slot.nickname = std::move(nickname);
    MergeInto(slot.properties, playerProperties);
    slot.rejoinToken = token;
    // A map's elements stay in place when others come and go, so the returned reference holds
    // until this player is removed.
    RoomPlayerSlot& added = players[slot.actorNumber] = std::move(slot);
    // 0 means no master, which is also the state after the last active player dropped.
    if (masterActorNumber == 0) masterActorNumber = added.actorNumber;
    return added;
}

RoomPlayerSlot* Room::FindPlayer(std::int32_t actorNumber) {
    const auto found = players.find(actorNumber);
    return found == players.end() ? nullptr : &found->second;
}

RoomPlayerSlot* Room::FindByToken(std::uint64_t token) {
    // 0 is the value of a slot without a token, so it must not match one.
    if (token == 0) return nullptr;
    for (auto& [actor, slot] : players) {
        if (slot.rejoinToken == token) return &slot;
    }
    return nullptr;
}

void Room::RemovePlayer(std::int32_t actorNumber) { players.erase(actorNumber); }

void Room::MarkInactive(std::int32_t actorNumber, double now) {
    if (RoomPlayerSlot* slot = FindPlayer(actorNumber)) {
        slot->isInactive = true;
        slot->peer = 0;
        slot->inactiveSince = now;
    }
}

std::vector<std::int32_t> Room::RemoveInactiveBefore(double cutoff) {
    std::vector<std::int32_t> removed;
    for (auto it = players.begin(); it != players.end();) {
        if (it->second.isInactive && it->second.inactiveSince < cutoff) {
            removed.push_back(it->first);
            it = players.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

// An active master stays, even when a lower actor has come back. With actors 1 and 2 inactive and
// 3 active, a master of 1 becomes 3. With nobody active the master becomes 0 and the result is
// false, as there is no new master to announce.
bool Room::RepairMaster() {
    const RoomPlayerSlot* master = FindPlayer(masterActorNumber);
    if (master && !master->isInactive) return false;
    std::int32_t next = 0;
    for (const auto& [actor, slot] : players) {
        if (!slot.isInactive) {
            next = actor;
            break;
        }
    }
    const bool changed = next != masterActorNumber;
    masterActorNumber = next;
    return changed && next != 0;
}

// Merging {a:1, b:Null, c:3} into {a:1, b:2} leaves {a:1, c:3} and returns {b:Null, c:3}: equal
// values and deletions of absent keys are not reported.
ValueMap Room::MergeInto(ValueMap& target, const ValueMap& changes) {
    ValueMap applied;
    for (const auto& [key, value] : changes) {
        if (value.IsNull()) {
            if (target.erase(key) > 0) applied.emplace(key, value);
            continue;
        }
        auto [it, isInserted] = target.try_emplace(key, value);
        if (!isInserted) {
            if (it->second == value) continue;
            it->second = value;
        }
        applied.emplace(key, value);
    }
    return applied;
}

ValueMap Room::MergeProperties(const ValueMap& changes) { return MergeInto(properties, changes); }

void Room::SetOpenAndVisible(bool isOpen, bool isVisible) {
    options.isOpen = isOpen;
    options.isVisible = isVisible;
}

bool Room::TouchesLobbyProperties(const ValueMap& changes) const {
    return std::any_of(options.lobbyPropertyKeys.begin(), options.lobbyPropertyKeys.end(),
                       [&](const std::string& key) { return changes.contains(key); });
}

void Room::AddBufferedCall(RpcEvent call, std::size_t bytes) {
    BufferedUsage& own = bufferedByActor[call.senderActorNumber];
    ++own.calls;
    own.bytes += bytes;
    ++bufferedTotal.calls;
    bufferedTotal.bytes += bytes;
    // Moved last, because the sender's number above is read from the call.
    bufferedCalls.push_back(std::move(call));
    bufferedBytes.push_back(bytes);
}

// Closes the gaps in place and keeps the sending order. With senders 1, 2, 1, 3, removing actor 1
// leaves the calls of 2 and 3, and both vectors shrink alike.
std::size_t Room::RemoveBufferedCalls(std::int32_t actorNumber) {
    const auto own = bufferedByActor.find(actorNumber);
    if (own == bufferedByActor.end()) return 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bufferedCalls.size(); ++i) {
        if (bufferedCalls[i].senderActorNumber == actorNumber) continue;
        if (kept != i) {
            bufferedCalls[kept] = std::move(bufferedCalls[i]);
            bufferedBytes[kept] = bufferedBytes[i];
        }
        ++kept;
    }
    bufferedCalls.resize(kept);
    bufferedBytes.resize(kept);
    // Read before the erase below, which invalidates `own`.
    const std::size_t removed = own->second.calls;
    bufferedTotal.calls -= own->second.calls;
    bufferedTotal.bytes -= own->second.bytes;
    bufferedByActor.erase(own);
    return removed;
}

BufferedUsage Room::BufferedOf(std::int32_t actorNumber) const {
    const auto found = bufferedByActor.find(actorNumber);
    return found == bufferedByActor.end() ? BufferedUsage{} : found->second;
}

std::vector<PeerId> Room::ActivePeers(PeerId except) const {
    std::vector<PeerId> peers;
    peers.reserve(players.size());
    for (const auto& [actor, slot] : players) {
        if (!slot.isInactive && slot.peer != except) peers.push_back(slot.peer);
    }
    return peers;
}

PlayerRecord Room::RecordOf(const RoomPlayerSlot& slot) const {
    return PlayerRecord{slot.actorNumber, slot.nickname, slot.properties, slot.isInactive};
}

std::vector<PlayerRecord> Room::PlayerRecords() const {
    std::vector<PlayerRecord> records;
    for (const auto& [actor, slot] : players) records.push_back(RecordOf(slot));
    return records;
}

// Counts active players only, while IsFull counts kept slots too, so a full room may be listed
// below its maximum.
RoomListEntry Room::ListEntry() const {
    RoomListEntry entry{name, ActivePlayerCount(), options.maxPlayers, options.isOpen, {}};
    for (const std::string& key : options.lobbyPropertyKeys) {
        const auto found = properties.find(key);
        if (found != properties.end()) entry.lobbyProperties.emplace(key, found->second);
    }
    return entry;
}

}  // namespace sf
