#include "roomd/core/RoomDirectory.h"

#include <algorithm>

#include "roomd/wire/WireCodec.h"

namespace sf {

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

bool RoomDirectory::Claim(const std::string& name, int loop, bool isPending, double now) {
    std::lock_guard lock(mutex);
    if (loop < 0 || loop >= LoopCount()) return false;
    const auto found = rooms.find(name);
    if (found != rooms.end()) {
        const DirectoryRoom& room = found->second;
        // The creation a reservation was made for arrives at its loop.
        if (room.isPending && room.loop == loop && !isPending) return true;
        if (!room.isPending || now - room.reservedAt <= reservationSeconds) return false;
        --roomsPerLoop[static_cast<std::size_t>(room.loop)];
        rooms.erase(found);
    }
    DirectoryRoom room;
    room.loop = loop;
    room.order = nextOrder++;
    room.isPending = isPending;
    room.reservedAt = now;
    room.listing.name = name;
    rooms.emplace(name, std::move(room));
    ++roomsPerLoop[static_cast<std::size_t>(loop)];
    return true;
}

void RoomDirectory::Publish(const std::string& name, int loop, const RoomListEntry& listing,
                            const ValueMap& properties, bool isVisible, bool isFull) {
    std::lock_guard lock(mutex);
    const auto found = rooms.find(name);
    if (found == rooms.end() || found->second.loop != loop) return;
    DirectoryRoom& room = found->second;
    const RoomListEntry& old = room.listing;
    const bool isListChanged = room.isPending || room.isVisible != isVisible || old.name != listing.name ||
                               old.playerCount != listing.playerCount ||
                               old.maxPlayers != listing.maxPlayers || old.isOpen != listing.isOpen ||
                               old.lobbyProperties != listing.lobbyProperties;
    room.isPending = false;
    room.listing = listing;
    room.properties = properties;
    room.isVisible = isVisible;
    room.isFull = isFull;
    if (isListChanged) ++version;
}

void RoomDirectory::Remove(const std::string& name, int loop) {
    std::lock_guard lock(mutex);
    const auto found = rooms.find(name);
    if (found == rooms.end() || found->second.loop != loop) return;
    --roomsPerLoop[static_cast<std::size_t>(loop)];
    rooms.erase(found);
    ++version;
}

std::optional<int> RoomDirectory::LoopOf(const std::string& name) const {
    std::lock_guard lock(mutex);
    const auto found = rooms.find(name);
    if (found == rooms.end()) return std::nullopt;
    return found->second.loop;
}

std::optional<std::pair<std::string, int>> RoomDirectory::FindRandom(const ValueMap& expected,
                                                                     std::int32_t expectedMaxPlayers) const {
    std::lock_guard lock(mutex);
    const DirectoryRoom* best = nullptr;
    const std::string* bestName = nullptr;
    for (const auto& entry : rooms) {
        const std::string& name = entry.first;
        const DirectoryRoom& room = entry.second;  // named, not bound: lambdas capture it below
        if (room.isPending || !room.listing.isOpen || !room.isVisible || room.isFull) continue;
        if (expectedMaxPlayers != 0 && expectedMaxPlayers != room.listing.maxPlayers) continue;
        const bool matches = std::all_of(expected.begin(), expected.end(), [&](const auto& wanted) {
            const auto property = room.properties.find(wanted.first);
            return property != room.properties.end() && property->second == wanted.second;
        });
        if (!matches) continue;
        if (!best || room.order < best->order) {
            best = &room;
            bestName = &name;
        }
    }
    if (!best) return std::nullopt;
    return std::make_pair(*bestName, best->loop);
}

RoomListEvent RoomDirectory::List(std::size_t maxRooms, std::size_t maxBytes) const {
    std::lock_guard lock(mutex);
    std::vector<const DirectoryRoom*> listed;
    for (const auto& [name, room] : rooms) {
        if (!room.isPending && room.isVisible) listed.push_back(&room);
    }
    std::sort(listed.begin(), listed.end(),
              [](const DirectoryRoom* a, const DirectoryRoom* b) { return a->order < b->order; });
    RoomListEvent list;
    std::size_t bytes = 0;
    for (const DirectoryRoom* room : listed) {
        bytes += room->listing.name.size() + EncodedSize(Value(room->listing.lobbyProperties)) + 16;
        if (list.rooms.size() >= maxRooms || bytes > maxBytes) break;
        list.rooms.push_back(room->listing);
    }
    return list;
}

std::uint64_t RoomDirectory::Version() const {
    std::lock_guard lock(mutex);
    return version;
}

}  // namespace sf
