/*
 * Keeps one table of room names under a mutex, which loops fill through Claim and Publish and read
 * through the lookups. A name may start as a reservation, which counts towards its loop's load but
 * stays out of lists and random joins until Publish turns it into a room. Rooms of other processes
 * sit in a separate vector that is replaced as a whole. Calls to the shared names are made after
 * the mutex is released, so code on either side of them must not rely on what it read before.
 */
#include "roomd/core/RoomDirectory.h"

#include <algorithm>

#include "roomd/wire/WireCodec.h"

namespace sf {

// At least one loop exists, whatever is asked for. roomsPerLoop takes its size from addresses, so
// addresses must stay declared before it.
RoomDirectory::RoomDirectory(int loops)
    : addresses(static_cast<std::size_t>(std::max(1, loops))), roomsPerLoop(addresses.size(), 0) {}

void RoomDirectory::SetAddress(int loop, LoopAddress address) {
    std::lock_guard lock(mutex);
    if (loop >= 0 && loop < LoopCount()) addresses[static_cast<std::size_t>(loop)] = std::move(address);
}

LoopAddress RoomDirectory::AddressOf(int loop) const {
    std::lock_guard lock(mutex);
    if (loop < 0 || loop >= LoopCount()) return {};
    return addresses[static_cast<std::size_t>(loop)];
}

void RoomDirectory::ShareNamesWith(std::shared_ptr<SharedRoomNames> names) {
    std::lock_guard lock(mutex);
    sharedNames = std::move(names);
}

// The strict comparison keeps `preferred` on a tie: with counts 3, 1, 1 a preference of 2 stays 2,
// while a preference of 0 gives 1. Reservations are counted too. The counts may move once the lock
// is released, which affects balance but not the uniqueness of names.
int RoomDirectory::PickLoopForNewRoom(int preferred) const {
    std::lock_guard lock(mutex);
    int best = std::clamp(preferred, 0, LoopCount() - 1);
    for (int loop = 0; loop < LoopCount(); ++loop) {
        if (roomsPerLoop[static_cast<std::size_t>(loop)] < roomsPerLoop[static_cast<std::size_t>(best)]) {
            best = loop;
        }
    }
    return best;
}

// Works in three steps: check the local table, ask the shared names without the lock, then check
// again and insert. A loop that brings the creation for its own reservation gets Claimed at once,
// and the entry stays pending until Publish. That holds even past the deadline, as long as the
// reservation has not been removed.
NameClaim RoomDirectory::Claim(const std::string& name, int loop, bool isPending, double now) {
    std::shared_ptr<SharedRoomNames> shared;
    LoopAddress holder;
    {
        std::lock_guard lock(mutex);
        if (loop < 0 || loop >= LoopCount()) return NameClaim::Taken;
        const auto found = rooms.find(name);
        if (found != rooms.end()) {
            const DirectoryRoom& room = found->second;
            // The creation a reservation was made for arrives at its loop.
            if (room.isPending && room.loop == loop && !isPending) return NameClaim::Claimed;
            // A reservation still holds at exactly 10 seconds and lapses after that.
            if (!room.isPending || now - room.reservedAt <= reservationSeconds) return NameClaim::Taken;
            // A lapsed reservation is dropped here without waiting for ExpireReservations. The
            // version stays, since lists did not show it.
            --roomsPerLoop[static_cast<std::size_t>(room.loop)];
            --pendingCount;
            rooms.erase(found);
        }
        if (remoteByName.contains(name)) return NameClaim::Taken;
        shared = sharedNames;
        holder = addresses[static_cast<std::size_t>(loop)];
    }
    // Asked without the lock held: the other loops go on meanwhile.
    if (shared) {
        const NameClaim claim = shared->Claim(name, holder);
        // Passes Unreachable through as well as Taken, so the caller can tell an outage from a
        // name in use.
        if (claim != NameClaim::Claimed) return claim;
    }
    std::lock_guard lock(mutex);
    // The winner belongs to this process, so the shared claim is not released here.
    if (rooms.contains(name)) return NameClaim::Taken;  // another loop took it meanwhile
    DirectoryRoom room;
    room.loop = loop;
    room.order = nextOrder++;
    room.isPending = isPending;
    room.reservedAt = now;
    room.listing.name = name;
    rooms.emplace(name, std::move(room));
    ++roomsPerLoop[static_cast<std::size_t>(loop)];
    if (isPending) ++pendingCount;
    return NameClaim::Claimed;
}

// Ignored unless `loop` holds the name, so a loop cannot overwrite another loop's room. The first
// call for a reservation makes it a listed room.
void RoomDirectory::Publish(const std::string& name, int loop, const RoomListEntry& listing,
                            const ValueMap& properties, bool isVisible, bool isFull) {
    std::lock_guard lock(mutex);
    const auto found = rooms.find(name);
    if (found == rooms.end() || found->second.loop != loop) return;
    DirectoryRoom& room = found->second;
    // This refers into the entry itself, so the comparison has to finish before the listing is
    // overwritten. Fullness and properties outside the lobby keys do not move the version, because
    // lists do not show them.
    const RoomListEntry& old = room.listing;
    const bool isListChanged = room.isPending || room.isVisible != isVisible || old.name != listing.name ||
                               old.playerCount != listing.playerCount ||
                               old.maxPlayers != listing.maxPlayers || old.isOpen != listing.isOpen ||
                               old.lobbyProperties != listing.lobbyProperties;
    if (room.isPending) --pendingCount;
    room.isPending = false;
    room.listing = listing;
    room.properties = properties;
    room.isVisible = isVisible;
    room.isFull = isFull;
    if (isListChanged) ++version;
}

// The local entry goes first and the shared name is released after it, outside the lock.
void RoomDirectory::Remove(const std::string& name, int loop) {
    std::shared_ptr<SharedRoomNames> shared;
    {
        std::lock_guard lock(mutex);
        const auto found = rooms.find(name);
        if (found == rooms.end() || found->second.loop != loop) return;
        --roomsPerLoop[static_cast<std::size_t>(loop)];
        if (found->second.isPending) --pendingCount;
        rooms.erase(found);
        ++version;
        shared = sharedNames;
    }
    if (shared) shared->Release(name);
}

void RoomDirectory::ExpireReservations(double now) {
    std::vector<std::string> lapsed;
    std::shared_ptr<SharedRoomNames> shared;
    {
        std::lock_guard lock(mutex);
        // Spares a walk over all rooms when nothing is reserved, so pendingCount must follow each
        // change of a pending entry.
        if (pendingCount == 0) return;
        for (auto at = rooms.begin(); at != rooms.end();) {
            const DirectoryRoom& room = at->second;
            if (room.isPending && now - room.reservedAt > reservationSeconds) {
                --roomsPerLoop[static_cast<std::size_t>(room.loop)];
                --pendingCount;
                lapsed.push_back(at->first);
                at = rooms.erase(at);
            } else {
                ++at;
            }
        }
        shared = sharedNames;
    }
    if (!shared) return;
    for (const std::string& name : lapsed) shared->Release(name);
}

std::optional<int> RoomDirectory::LoopOf(const std::string& name) const {
    std::lock_guard lock(mutex);
    const auto found = rooms.find(name);
    if (found == rooms.end()) return std::nullopt;
    return found->second.loop;
}

// Looks in this process's rooms, then in those the other processes published, and last asks the
// shared names, without the lock.
std::optional<RoomPlace> RoomDirectory::PlaceOf(const std::string& name) const {
    std::shared_ptr<SharedRoomNames> shared;
    {
        std::lock_guard lock(mutex);
        const auto found = rooms.find(name);
        if (found != rooms.end()) {
            const int loop = found->second.loop;
            return RoomPlace{loop, addresses[static_cast<std::size_t>(loop)]};
        }
        const auto remote = remoteByName.find(name);
        if (remote != remoteByName.end())
            return RoomPlace{kOtherProcess, remoteRooms[remote->second].address};
        shared = sharedNames;
    }
    // A room made elsewhere since the last published rooms came in.
    if (!shared) return std::nullopt;
    const std::optional<LoopAddress> elsewhere = shared->FindElsewhere(name);
    if (!elsewhere) return std::nullopt;
    return RoomPlace{kOtherProcess, *elsewhere};
}

// Properties beyond the expected ones do not matter, and an empty `expected` matches on state and
// maximum alone.
bool RoomDirectory::IsOpenMatch(const RoomListEntry& listing, const ValueMap& properties, bool isVisible,
                                bool isFull, const ValueMap& expected,
                                std::int32_t expectedMaxPlayers) const {
    if (!listing.isOpen || !isVisible || isFull) return false;
    if (expectedMaxPlayers != 0 && expectedMaxPlayers != listing.maxPlayers) return false;
    return std::all_of(expected.begin(), expected.end(), [&](const auto& wanted) {
        const auto property = properties.find(wanted.first);
        return property != properties.end() && property->second == wanted.second;
    });
}

std::optional<std::pair<std::string, RoomPlace>> RoomDirectory::FindRandom(
    const ValueMap& expected, std::int32_t expectedMaxPlayers) const {
    std::lock_guard lock(mutex);
    const DirectoryRoom* best = nullptr;
    const std::string* bestName = nullptr;
    for (const auto& [name, room] : rooms) {
        if (room.isPending || !IsOpenMatch(room.listing, room.properties, room.isVisible, room.isFull,
                                           expected, expectedMaxPlayers))
            continue;
        // The map is sorted by name, so the whole of it is scanned for the lowest order. Both
        // pointers refer into the map and are copied from before the lock goes.
        if (!best || room.order < best->order) {
            best = &room;
            bestName = &name;
        }
    }
    if (best) {
        return std::make_pair(*bestName,
                              RoomPlace{best->loop, addresses[static_cast<std::size_t>(best->loop)]});
    }
    for (const PublishedRoom& room : remoteRooms) {
        if (IsOpenMatch(room.listing, room.properties, room.isVisible, room.isFull, expected,
                        expectedMaxPlayers)) {
            return std::make_pair(room.name, RoomPlace{kOtherProcess, room.address});
        }
    }
    return std::nullopt;
}

// Closed and full rooms are listed too; only hidden and reserved ones are left out.
RoomListEvent RoomDirectory::List(std::size_t maxRooms, std::size_t maxBytes) const {
    std::lock_guard lock(mutex);
    std::vector<const DirectoryRoom*> listed;
    for (const auto& [name, room] : rooms) {
        if (!room.isPending && room.isVisible) listed.push_back(&room);
    }
    std::sort(listed.begin(), listed.end(),
              [](const DirectoryRoom* a, const DirectoryRoom* b) { return a->order < b->order; });
    std::vector<const RoomListEntry*> entries;
    for (const DirectoryRoom* room : listed) entries.push_back(&room->listing);
    for (const PublishedRoom& room : remoteRooms) {
        if (room.isVisible) entries.push_back(&room.listing);
    }
    RoomListEvent list;
    std::size_t bytes = 0;
    for (const RoomListEntry* entry : entries) {
        // An estimate of the entry's size. A 10-byte name with 34 bytes of properties counts as
        // 60, so a budget of 150 takes two such rooms. The list ends at the first entry that does
        // not fit, even if a later one would.
        bytes += entry->name.size() + EncodedSize(Value(entry->lobbyProperties)) + 16;
        if (list.rooms.size() >= maxRooms || bytes > maxBytes) break;
        list.rooms.push_back(*entry);
    }
    return list;
}

std::uint64_t RoomDirectory::Version() const {
    std::lock_guard lock(mutex);
    return version;
}

std::vector<PublishedRoom> RoomDirectory::PublishedRooms() const {
    std::lock_guard lock(mutex);
    // The order is carried beside each room for sorting, as PublishedRoom has no field for it.
    std::vector<std::pair<std::uint64_t, PublishedRoom>> ordered;
    for (const auto& [name, room] : rooms) {
        if (room.isPending) continue;
        ordered.emplace_back(room.order,
                             PublishedRoom{name, room.loop, addresses[static_cast<std::size_t>(room.loop)],
                                           room.isVisible, room.isFull, room.listing, room.properties});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PublishedRoom> published;
    published.reserve(ordered.size());
    for (auto& [order, room] : ordered) published.push_back(std::move(room));
    return published;
}

std::vector<std::pair<std::string, LoopAddress>> RoomDirectory::HeldNames() const {
    std::lock_guard lock(mutex);
    std::vector<std::pair<std::string, LoopAddress>> names;
    names.reserve(rooms.size());
    for (const auto& [name, room] : rooms)
        names.emplace_back(name, addresses[static_cast<std::size_t>(room.loop)]);
    return names;
}

void RoomDirectory::ReplaceRemoteRooms(std::vector<PublishedRoom> remote) {
    std::lock_guard lock(mutex);
    // An unchanged set leaves the version alone, so lobbies are not sent the same list again.
    if (remote == remoteRooms) return;
    remoteRooms = std::move(remote);
    // The map holds indexes into the vector just replaced, so it is rebuilt from nothing.
    remoteByName.clear();
    for (std::size_t index = 0; index < remoteRooms.size(); ++index) {
        remoteByName.emplace(remoteRooms[index].name, index);
    }
    ++version;
}

}  // namespace sf
