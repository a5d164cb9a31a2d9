// The rooms of every loop of one roomd, as the lobby sees them: which loop holds each
// room, its list entry and properties, and each loop's address. Room loops share
// nothing else; each publishes its own rooms here and asks here for the others', so
// names stay unique across loops, random joins and room lists see every room, and a
// join for a room on another loop is answered with that loop's address. With shared
// names (several roomd processes, RedisRoomDirectory) names stay unique across the
// processes too, and the rooms other processes publish are listed and joined as well.
// Safe to use from every loop's thread at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "roomd/core/SharedRoomNames.h"
#include "roomd/wire/Messages.h"

namespace sf {

// The loop of a room another process holds.
constexpr int kOtherProcess = -1;

// Where a room is held: one of this process's loops, or kOtherProcess, and the address to reach it.
struct RoomPlace {
    int loop = 0;
    LoopAddress address;
};

struct DirectoryRoom {
    int loop = 0;
    std::uint64_t order = 0;  // creation order across loops, oldest first
    bool isPending = true;    // reserved for a creation the client is bringing to `loop`
    double reservedAt = 0;
    bool isVisible = true;
    bool isFull = false;
    RoomListEntry listing;
    ValueMap properties;
};

// A room as the directory shares it between processes: one of ours being published,
// or one another process published (`loop` then indexes that process's addresses).
struct PublishedRoom {
    std::string name;
    int loop = 0;
    LoopAddress address;
    bool isVisible = true;
    bool isFull = false;
    RoomListEntry listing;
    ValueMap properties;
    bool operator==(const PublishedRoom&) const = default;
};

class RoomDirectory {
public:
    explicit RoomDirectory(int loops = 1);

    int LoopCount() const { return static_cast<int>(addresses.size()); }
    void SetAddress(int loop, LoopAddress address);
    LoopAddress AddressOf(int loop) const;
    // Names are then claimed across processes too; set before the loops run.
    void ShareNamesWith(std::shared_ptr<SharedRoomNames> names);

    // The loop a new room should go to: the one with the fewest rooms, `preferred` on a tie.
    int PickLoopForNewRoom(int preferred) const;
    // Takes `name` for a room on `loop`: Claimed when it was free, or reserved for that
    // loop. Reservations nobody claimed within `reservationSeconds` lapse.
    NameClaim Claim(const std::string& name, int loop, bool isPending, double now);
    // The current state of a room its loop holds.
    void Publish(const std::string& name, int loop, const RoomListEntry& listing, const ValueMap& properties,
                 bool isVisible, bool isFull);
    void Remove(const std::string& name, int loop);
    // Lets reservations lapse that nobody claimed in time, so their names are free elsewhere too.
    void ExpireReservations(double now);

    // The loop of this process holding `name` (pending reservations included), if any.
    std::optional<int> LoopOf(const std::string& name) const;
    // Where `name` is held (pending reservations included), if anywhere.
    std::optional<RoomPlace> PlaceOf(const std::string& name) const;
    // The oldest open, visible, not full room whose properties hold every expected one
    // and whose maximum matches (0: any), with its place; this process's rooms first,
    // so a join needs no other process while one of ours fits.
    std::optional<std::pair<std::string, RoomPlace>> FindRandom(const ValueMap& expected,
                                                                std::int32_t expectedMaxPlayers) const;
    // Visible rooms, this process's oldest first, then other processes' rooms, at most
    // `maxRooms` and about `maxBytes`.
    RoomListEvent List(std::size_t maxRooms, std::size_t maxBytes) const;
    // Moves on whenever anything a room list shows changes.
    std::uint64_t Version() const;

    // This process's rooms that clients can reach (reservations left out), oldest first.
    std::vector<PublishedRoom> PublishedRooms() const;
    // Every name this process holds, reservations included, with its loop's address.
    std::vector<std::pair<std::string, LoopAddress>> HeldNames() const;
    // The rooms of the other processes, replacing what they published before.
    void ReplaceRemoteRooms(std::vector<PublishedRoom> remote);

    static constexpr double reservationSeconds = 10;

private:
    bool IsOpenMatch(const RoomListEntry& listing, const ValueMap& properties, bool isVisible, bool isFull,
                     const ValueMap& expected, std::int32_t expectedMaxPlayers) const;

    mutable std::mutex mutex;
    std::vector<LoopAddress> addresses;
    std::map<std::string, DirectoryRoom> rooms;
    std::vector<int> roomsPerLoop;
    std::size_t pendingCount = 0;
    std::uint64_t nextOrder = 1;
    std::uint64_t version = 0;
    std::shared_ptr<SharedRoomNames> sharedNames;
    std::vector<PublishedRoom> remoteRooms;  // in the order their processes published them
    std::map<std::string, std::size_t> remoteByName;
};

}  // namespace sf
