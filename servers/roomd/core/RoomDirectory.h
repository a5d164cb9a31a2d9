// The rooms of every loop of one roomd, as the lobby sees them: which loop holds each
// room, its list entry and properties, and each loop's address. Room loops share
// nothing else; each publishes its own rooms here and asks here for the others', so
// names stay unique across loops, random joins and room lists see every room, and a
// join for a room on another loop is answered with that loop's address. Safe to use
// from every loop's thread at once.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "roomd/wire/Messages.h"

namespace sf {

struct LoopAddress {
    std::string host;
    std::uint16_t port = 0;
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

class RoomDirectory {
public:
    explicit RoomDirectory(int loops = 1);

    int LoopCount() const { return static_cast<int>(addresses.size()); }
    void SetAddress(int loop, LoopAddress address);
    LoopAddress AddressOf(int loop) const;

    // The loop a new room should go to: the one with the fewest rooms, `preferred` on a tie.
    int PickLoopForNewRoom(int preferred) const;
    // Takes `name` for a room on `loop`: true when it was free, or reserved for that loop.
    // Reservations nobody claimed within `reservationSeconds` lapse.
    bool Claim(const std::string& name, int loop, bool isPending, double now);
    // The current state of a room its loop holds.
    void Publish(const std::string& name, int loop, const RoomListEntry& listing, const ValueMap& properties,
                 bool isVisible, bool isFull);
    void Remove(const std::string& name, int loop);

    // The loop holding `name` (pending reservations included), if any.
    std::optional<int> LoopOf(const std::string& name) const;
    // The oldest open, visible, not full room whose properties hold every expected one
    // and whose maximum matches (0: any), with its loop.
    std::optional<std::pair<std::string, int>> FindRandom(const ValueMap& expected,
                                                          std::int32_t expectedMaxPlayers) const;
    // Visible rooms, oldest first, at most `maxRooms` and about `maxBytes`.
    RoomListEvent List(std::size_t maxRooms, std::size_t maxBytes) const;
    // Moves on whenever anything a room list shows changes.
    std::uint64_t Version() const;

    static constexpr double reservationSeconds = 10;

private:
    mutable std::mutex mutex;
    std::vector<LoopAddress> addresses;
    std::map<std::string, DirectoryRoom> rooms;
    std::vector<int> roomsPerLoop;
    std::uint64_t nextOrder = 1;
    std::uint64_t version = 0;
};

}  // namespace sf
