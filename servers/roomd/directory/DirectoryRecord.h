// What one roomd process keeps in the shared room directory: the record of its rooms,
// and the holder of each room name. Both are read back by other processes, so they
// are outside input there: every field is checked, and a record that does not read
// is refused whole, with the place of the fault.
//
// Process record (value of "<prefix>process:<process id>", a Value encoded by EncodeValue):
//   map { "rooms": list of map {
//       "name": text (1-64 bytes, no control characters), "host": text, "port": int 1-65535,
//       "players": int 0-"max", "max": int 1-1000, "open": bool, "visible": bool, "full": bool,
//       "lobby": map (the room list's properties), "properties": map, each at most
//       4096 bytes encoded } }
// Name holder (value of "<prefix>room:<name>", text): "<process id> <host> <port>", the
// process holding the name and the loop where its room is.
// Process ids are 1-64 letters, digits, '-' or '_'; hosts 1-255 bytes without spaces
// or control characters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "roomd/core/RoomDirectory.h"
#include "roomd/wire/WireCodec.h"

namespace sf {

struct NameHolder {
    std::string processId;
    LoopAddress address;
};

// Records larger than this are refused; a process of a few thousand rooms stays well below.
constexpr std::size_t kMaxProcessRecordBytes = 16 * 1024 * 1024;

Packet EncodeProcessRecord(const std::vector<PublishedRoom>& rooms);
// The rooms of a record (their `loop` is kOtherProcess); empty with `error` set when it does not read.
std::optional<std::vector<PublishedRoom>> DecodeProcessRecord(std::span<const std::uint8_t> bytes,
                                                              std::string& error);

std::string EncodeNameHolder(const NameHolder& holder);
std::optional<NameHolder> DecodeNameHolder(std::string_view text, std::string& error);

bool IsValidProcessId(std::string_view id);

}  // namespace sf
