// Turns room service messages into packets and back. Every packet of the protocol,
// in both directions, is read and written here and nowhere else.
//
// Wire format (msgpack):
//   packet      = array(2) [ kind: uint, body ]
//   kind        = index of the message in ClientMessage (client to server) or
//                 ServerMessage (server to client), see Messages.h
//   body        = array of the message's fields in declaration order (MSGPACK_DEFINE);
//                 the top-level body must have exactly that many fields
//   enums       = int in their declared range
//   Value       = nil (Null) | bool | int in the int32 range (Int) | float32/float64 (Float,
//                 read as float32) | str (Text) | bin (Bytes) | array of Value (List)
//                 | map with only str keys (Map; the empty map too) | map with only int32
//                 keys (IntMap) | ext 1: Vector2, ext 2: Vector3, ext 3: Quaternion, whose
//                 payloads are 2, 3 or 4 little-endian float32 in the order x, y, z, w
// A packet is refused when it is larger than kMaxPacketBytes (kMaxServerPacketBytes
// for server messages), nests deeper than 16 (24 for server messages),
// has bytes after the packet, an unknown kind, a body of the wrong shape, an
// out-of-range number, duplicate map keys or mixed map key types.
//
// ConnectRequest alone may also come in protocol 1's form without protocolVersion (read
// as version 1, so the server can refuse it clearly).
//
// Transport (ENet): channel 0 is reliable and ordered and carries everything except
// state streams; channel 1 is unreliable and sequenced and carries StreamStateRequest,
// StreamStateEvent and StreamBatchEvent. A disconnect carries a DisconnectCause as its data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "roomd/wire/Messages.h"

namespace sf {

constexpr std::size_t kMaxPacketBytes = 8192;
// Server messages gather what many clients sent (a joined room's players, the room list).
constexpr std::size_t kMaxServerPacketBytes = 256 * 1024;

enum class RoomChannel : std::uint8_t { Reliable = 0, Stream = 1 };
constexpr std::size_t kRoomChannelCount = 2;

using Packet = std::vector<std::uint8_t>;

Packet EncodeClientMessage(const ClientMessage& message);
Packet EncodeServerMessage(const ServerMessage& message);

// Empty when the packet cannot be read; `error` then says why.
std::optional<ClientMessage> DecodeClientMessage(std::span<const std::uint8_t> packet, std::string& error);
std::optional<ServerMessage> DecodeServerMessage(std::span<const std::uint8_t> packet, std::string& error);

// Bytes of a value on the wire, for budgets of stored properties.
std::size_t EncodedSize(const Value& value);

// One value on its own, as the room directory stores it outside the process; read with
// the server messages' checks (nesting, sizes, trailing bytes), at most `maxBytes`.
Packet EncodeValue(const Value& value);
std::optional<Value> DecodeValue(std::span<const std::uint8_t> bytes, std::size_t maxBytes,
                                 std::string& error);

RoomChannel ChannelOf(const ClientMessage& message);
RoomChannel ChannelOf(const ServerMessage& message);

// One state update's body, packed once however many batches carry it.
Packet EncodeStreamUpdate(const StreamStateEvent& update);

// Joins updates packed by EncodeStreamUpdate into one StreamBatchEvent packet, the same
// bytes EncodeServerMessage gives for a StreamBatchEvent of those updates.
// Its buffer is kept from batch to batch, so a busy loop does not allocate per batch.
class StreamBatchWriter {
public:
    StreamBatchWriter();
    void Add(std::span<const std::uint8_t> encodedUpdate);
    // Updates and their bytes (without the batch's own few header bytes) since the last Finish.
    std::size_t Count() const { return isFinished ? 0 : count; }
    std::size_t BodyBytes() const { return isFinished ? 0 : bytes.size() - kHeaderRoom; }
    // The packet of the updates added since the last Finish, valid until the next Add;
    // the next Add starts a new batch.
    std::span<const std::uint8_t> Finish();

private:
    // The largest header: array(2), kind, array(1), array32 of the count.
    static constexpr std::size_t kHeaderRoom = 12;
    Packet bytes;
    std::size_t count = 0;
    bool isFinished = false;
};

}  // namespace sf
