/*
 * Encodes room messages and single values as msgpack and decodes them again with strict checks. A
 * message is packed as its variant index and its body; reading checks size, nesting and envelope
 * first, then uses the index to pick the converter of that alternative, which checks the field
 * count before it fills the struct. Values inside bodies go through PackValue and ConvertValue,
 * which mirror each other and recurse through lists and maps. Failures while converting are thrown
 * as msgpack exceptions and become an error text and an empty optional in the decode functions.
 * StreamBatchWriter builds a batch packet from updates that are already packed, by placing the
 * header in front of them.
 */
#include "roomd/wire/WireCodec.h"

#include <array>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace sf {
namespace wire {
namespace {

// The packet's outer array and the message body count as levels too, so a value in a field has
// fewer than 16 for itself.
constexpr std::size_t kMaxDepth = 16;
// A server message embeds client values a few levels deeper (a player's properties
// inside the player list of a joined room).
constexpr std::size_t kMaxServerDepth = kMaxDepth + 8;
// These ids are part of the wire format: PackValue writes them and ConvertValue selects by them,
// so changing one breaks peers that use the old number.
constexpr std::int8_t kExtVector2 = 1;
constexpr std::int8_t kExtVector3 = 2;
constexpr std::int8_t kExtQuaternion = 3;

// Shifting the bits out gives little-endian bytes whatever the byte order of the host. 1.0f has
// the bits 0x3f800000 and is written as 00 00 80 3f.
template <std::size_t N>
void PackFloats(msgpack::packer<msgpack::sbuffer>& packer, std::int8_t type,
                const std::array<float, N>& floats) {
    std::array<char, N * 4> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &floats[i], 4);
        for (std::size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
    }
    // The header carries the payload length and the type, and the body must follow with exactly
    // that many bytes: 8, 12 or 16 for two, three or four floats.
    packer.pack_ext(bytes.size(), type);
    packer.pack_ext_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

template <std::size_t N>
std::array<float, N> ReadFloats(const msgpack::object_ext& ext) {
    // The length comes from the packet, so it is checked before the loop reads N * 4 bytes. It
    // does not include the type byte.
    if (ext.size != N * 4) throw msgpack::type_error();
    std::array<float, N> floats{};
    for (std::size_t i = 0; i < N; ++i) {
        std::uint32_t bits = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            // The step through unsigned char matters where char is signed: a byte of 0x80 would
            // otherwise be sign-extended and set all the higher bits as well.
            bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(ext.data()[i * 4 + b])) << (8 * b);
        }
        std::memcpy(&floats[i], &bits, 4);
    }
    return floats;
}

// msgpack-cxx writes a float with an integral value (100.0f) as an integer, which would
// arrive as an Int; a Float must stay a float32 on the wire, so its bytes are written here.
void PackFloat32(msgpack::packer<msgpack::sbuffer>& packer, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    // 0xca is msgpack's float32 marker, and msgpack numbers are big-endian, unlike the ext
    // payloads of PackFloats. 100.0f has the bits 0x42c80000 and goes out as ca 42 c8 00 00.
    const char bytes[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24),
                           static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    packer.pack_bin_body(bytes, 5);  // appends raw bytes, no header
}

// The unpacker keeps non-negative integers in `u64` and negative ones in `i64`, so each has its
// own bound to check. 2147483647 passes and 2147483648 throws, as does any object that is not an
// integer.
std::int32_t ReadInt32(const msgpack::object& object) {
    if (object.type == msgpack::type::POSITIVE_INTEGER) {
        if (object.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            throw msgpack::type_error();
        }
        return static_cast<std::int32_t>(object.via.u64);
    }
    if (object.type == msgpack::type::NEGATIVE_INTEGER) {
        if (object.via.i64 < std::numeric_limits<std::int32_t>::min()) throw msgpack::type_error();
        return static_cast<std::int32_t>(object.via.i64);
    }
    throw msgpack::type_error();
}

bool IsInteger(const msgpack::object& object) {
    return object.type == msgpack::type::POSITIVE_INTEGER || object.type == msgpack::type::NEGATIVE_INTEGER;
}

// The first key decides which kind of map is built, and each later key must be of the same kind or
// the conversion throws. An empty map has no key to tell by, so an empty IntMap comes back as an
// empty Map.
Value ConvertMap(const msgpack::object_map& map) {
    if (map.size == 0) return ValueMap{};
    if (IsInteger(map.ptr[0].key)) {
        ValueIntMap result;
        for (std::uint32_t i = 0; i < map.size; ++i) {
            // `emplace` reports false for a key that is already there. Refusing it means neither
            // of two competing entries is silently dropped.
            if (!result.emplace(ReadInt32(map.ptr[i].key), ConvertValue(map.ptr[i].val)).second) {
                throw msgpack::type_error();
            }
        }
        return result;
    }
    ValueMap result;
    for (std::uint32_t i = 0; i < map.size; ++i) {
        const msgpack::object& key = map.ptr[i].key;
        if (key.type != msgpack::type::STR) throw msgpack::type_error();
        // The key is copied by its length, since msgpack strings have no terminating zero and may
        // contain zero bytes.
        if (!result.emplace(std::string(key.via.str.ptr, key.via.str.size), ConvertValue(map.ptr[i].val))
                 .second) {
            throw msgpack::type_error();
        }
    }
    return result;
}

}  // namespace

// Each case must write exactly one msgpack object that ConvertValue reads back as the same type.
// There is no default case, so a new ValueType needs a case here and in ConvertValue; without one
// nothing would be written, and a surrounding list would hold fewer items than its header says.
void PackValue(msgpack::packer<msgpack::sbuffer>& packer, const Value& value) {
    switch (value.Type()) {
        case ValueType::Null:
            packer.pack_nil();
            break;
        case ValueType::Bool:
            packer.pack(value.AsBool());
            break;
        case ValueType::Int:
            // The packer picks the shortest form that holds the number, so 5 takes one byte and
            // 100000 takes five. ReadInt32 accepts every such form.
            packer.pack_int32(value.AsInt());
            break;
        case ValueType::Float:
            PackFloat32(packer, value.AsFloat());
            break;
        case ValueType::Text:
            packer.pack(value.AsText());
            break;
        case ValueType::Bytes: {
            const ByteArray& bytes = *value.Bytes();
            packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
            packer.pack_bin_body(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size()));
            break;
        }
        case ValueType::Vector2: {
            const Vector2 v = value.AsVector2();
            PackFloats<2>(packer, kExtVector2, {v.x, v.y});
            break;
        }
        case ValueType::Vector3: {
            const Vector3 v = value.AsVector3();
            PackFloats<3>(packer, kExtVector3, {v.x, v.y, v.z});
            break;
        }
        case ValueType::Quaternion: {
            const Quaternion q = value.AsQuaternion();
            PackFloats<4>(packer, kExtQuaternion, {q.x, q.y, q.z, q.w});
            break;
        }
        case ValueType::List:
            // The header announces the count, and that many items must follow, because msgpack has
            // no end marker for arrays or maps.
            packer.pack_array(static_cast<std::uint32_t>(value.List()->size()));
            for (const Value& item : *value.List()) PackValue(packer, item);
            break;
        case ValueType::Map:
            packer.pack_map(static_cast<std::uint32_t>(value.Map()->size()));
            for (const auto& [key, item] : *value.Map()) {
                packer.pack(key);
                PackValue(packer, item);
            }
            break;
        case ValueType::IntMap:
            packer.pack_map(static_cast<std::uint32_t>(value.IntMap()->size()));
            for (const auto& [key, item] : *value.IntMap()) {
                packer.pack_int32(key);
                PackValue(packer, item);
            }
            break;
    }
}

Value ConvertValue(const msgpack::object& object) {
    switch (object.type) {
        case msgpack::type::NIL:
            return Value{};
        case msgpack::type::BOOLEAN:
            return Value(object.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER:
            return Value(ReadInt32(object));
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            // The unpacker stores both float widths in `f64`, so one read serves both. A float64
            // is narrowed here and loses the digits a float cannot hold.
            return Value(static_cast<float>(object.via.f64));
        case msgpack::type::STR:
            return Value(std::string(object.via.str.ptr, object.via.str.size));
        case msgpack::type::BIN: {
            const auto* begin = reinterpret_cast<const std::uint8_t*>(object.via.bin.ptr);
            return Value(ByteArray(begin, begin + object.via.bin.size));
        }
        case msgpack::type::ARRAY: {
            ValueList list;
            // The unpacker has already built that many elements from the packet, so this count is
            // not just a number claimed by a header.
            list.reserve(object.via.array.size);
            for (std::uint32_t i = 0; i < object.via.array.size; ++i)
                list.push_back(ConvertValue(object.via.array.ptr[i]));
            return list;
        }
        case msgpack::type::MAP:
            return ConvertMap(object.via.map);
        case msgpack::type::EXT:
            switch (object.via.ext.type()) {
                case kExtVector2: {
                    const auto f = ReadFloats<2>(object.via.ext);
                    return Value(Vector2{f[0], f[1]});
                }
                case kExtVector3: {
                    const auto f = ReadFloats<3>(object.via.ext);
                    return Value(Vector3{f[0], f[1], f[2]});
                }
                case kExtQuaternion: {
                    const auto f = ReadFloats<4>(object.via.ext);
                    return Value(Quaternion{f[0], f[1], f[2], f[3]});
                }
                default:
                    throw msgpack::type_error();
            }
    }
    // Reached by object types without a case above.
    throw msgpack::type_error();
}

}  // namespace wire

namespace {

// Number of fields a message body carries, found by packing a default one.
template <typename Message>
std::uint32_t FieldCount() {
    // Worked out once for each message type, on first use, and kept. It needs a message that can
    // be default-constructed and is packed as an array, and it follows by itself when a field is
    // added to the struct.
    static const std::uint32_t count = [] {
        msgpack::sbuffer buffer;
        msgpack::pack(buffer, Message{});
        const msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
        return handle.get().via.array.size;
    }();
    return count;
}

// Fields a body may carry: exactly its own, except forms older protocols sent.
template <typename Message>
bool HasKnownFieldCount(const msgpack::object& body) {
    // Reads the array part of the object without looking at its type, so the caller must have made
    // sure that `body` is an array.
    const std::uint32_t fields = body.via.array.size;
    if constexpr (std::is_same_v<Message, ConnectRequest>) {
        return fields == FieldCount<Message>() || fields == 2;  // protocol 1: no protocolVersion
    }
    return fields == FieldCount<Message>();
}

// msgpack-cxx fills nested structs from shorter or longer arrays; a batch's updates
// must have exactly an update's shape.
void CheckNestedShape(const msgpack::object& body, const StreamBatchEvent*) {
    // Chosen by overload for StreamBatchEvent, while the pointers of other messages fall to the
    // `const void*` version. The first element exists because the body's field count was checked
    // before this call.
    const msgpack::object& updates = body.via.array.ptr[0];
    if (updates.type != msgpack::type::ARRAY) throw msgpack::type_error();
    for (std::uint32_t i = 0; i < updates.via.array.size; ++i) {
        const msgpack::object& update = updates.via.array.ptr[i];
        if (update.type != msgpack::type::ARRAY || update.via.array.size != FieldCount<StreamStateEvent>()) {
            throw msgpack::type_error();
        }
    }
}
void CheckNestedShape(const msgpack::object&, const void*) {}

// Converting a two-field body leaves `protocolVersion` as the default constructor set it, so the
// real version is filled in here. For other messages the generic overload below does nothing.
void CompleteOlderForm(ConnectRequest& message, const msgpack::object& body) {
    if (body.via.array.size == 2) message.protocolVersion = 1;
}
void CompleteOlderForm(auto&, const msgpack::object&) {}

template <typename Variant, std::size_t Index>
Variant ConvertAlternative(const msgpack::object& body) {
    using Message = std::variant_alternative_t<Index, Variant>;
    // The type test must come first, as the field count is read from the array. The library's own
    // conversion tolerates missing and extra fields, so without this check a body of the wrong
    // length would pass.
    if (body.type != msgpack::type::ARRAY || !HasKnownFieldCount<Message>(body)) {
        throw msgpack::type_error();
    }
    CheckNestedShape(body, static_cast<const Message*>(nullptr));
    Message message;
    body.convert(message);
    CompleteOlderForm(message, body);
    // Built by position rather than by type, so the result has the same index as the kind that was
    // received.
    return Variant(std::in_place_index<Index>, std::move(message));
}

// Makes a table with one converter for each alternative, in variant order, and calls the one at
// `kind`. The index is not checked here; Decode has refused any kind beyond the table.
template <typename Variant, std::size_t... Indices>
Variant ConvertKind(std::size_t kind, const msgpack::object& body, std::index_sequence<Indices...>) {
    using Converter = Variant (*)(const msgpack::object&);
    static constexpr Converter converters[] = {&ConvertAlternative<Variant, Indices>...};
    return converters[kind](body);
}

template <typename Variant>
Packet Encode(const Variant& message) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(2);
    // The index in the variant is the kind on the wire, so reordering the alternatives, or
    // inserting one before others, changes the protocol.
    packer.pack_uint32(static_cast<std::uint32_t>(message.index()));
    std::visit([&](const auto& body) { packer.pack(body); }, message);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Packet(begin, begin + buffer.size());
}

// Runs the cheap checks before parsing and the shape checks after it. On each failing path `error`
// is set and the result is empty; on success `error` is left untouched.
template <typename Variant>
std::optional<Variant> Decode(std::span<const std::uint8_t> packet, std::size_t maxBytes,
                              std::size_t maxDepth, std::string& error) {
    if (packet.empty()) {
        error = "empty packet";
        return std::nullopt;
    }
    if (packet.size() > maxBytes) {
        error = "packet of " + std::to_string(packet.size()) + " bytes exceeds " + std::to_string(maxBytes);
        return std::nullopt;
    }
    try {
        std::size_t offset = 0;
        // The limits are for array, map, str, bin and ext sizes, then depth. An element takes at
        // least one byte, so a container that claims more than `maxBytes` elements cannot fit in a
        // valid packet and is refused early.
        const msgpack::unpack_limit limits(maxBytes, maxBytes, maxBytes, maxBytes, maxBytes, maxDepth);
        const msgpack::object_handle handle = msgpack::unpack(
            reinterpret_cast<const char*>(packet.data()), packet.size(), offset, nullptr, nullptr, limits);
        // `unpack` stops after the first complete object and moves `offset` there, so bytes left
        // over show only in this comparison.
        if (offset != packet.size()) {
            error = "trailing bytes after the packet";
            return std::nullopt;
        }
        const msgpack::object& root = handle.get();
        if (root.type != msgpack::type::ARRAY || root.via.array.size != 2 ||
            root.via.array.ptr[0].type != msgpack::type::POSITIVE_INTEGER) {
            error = "packet is not [kind, body]";
            return std::nullopt;
        }
        const std::uint64_t kind = root.via.array.ptr[0].via.u64;
        // Compared as 64 bits before the cast to size_t, so a huge kind cannot shrink into a valid
        // index.
        if (kind >= std::variant_size_v<Variant>) {
            error = "unknown message kind " + std::to_string(kind);
            return std::nullopt;
        }
        return ConvertKind<Variant>(static_cast<std::size_t>(kind), root.via.array.ptr[1],
                                    std::make_index_sequence<std::variant_size_v<Variant>>{});
    } catch (const msgpack::insufficient_bytes&) {
        // The input ended inside an object: the bytes 92 00 announce two elements and bring only
        // the kind.
        error = "truncated packet";
    } catch (const msgpack::type_error&) {
        error = "message body of the wrong shape";
    } catch (const std::exception& exception) {
        // Takes what the two handlers above do not, such as nesting or sizes beyond the limits. It
        // must stay last, since it would catch their exceptions too.
        error = std::string("unreadable packet: ") + exception.what();
    }
    return std::nullopt;
}

}  // namespace

// Does a full encoding and keeps only its length, so the result equals the size of EncodeValue's
// packet but costs as much to get.
std::size_t EncodedSize(const Value& value) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    wire::PackValue(packer, value);
    return buffer.size();
}

Packet EncodeValue(const Value& value) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    wire::PackValue(packer, value);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Packet(begin, begin + buffer.size());
}

std::optional<Value> DecodeValue(std::span<const std::uint8_t> bytes, std::size_t maxBytes,
                                 std::string& error) {
    // Even a Null value takes one byte, so empty input is an error and not a Null.
    if (bytes.empty()) {
        error = "no value";
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        error = "value of " + std::to_string(bytes.size()) + " bytes exceeds " + std::to_string(maxBytes);
        return std::nullopt;
    }
    try {
        std::size_t offset = 0;
        const msgpack::unpack_limit limits(maxBytes, maxBytes, maxBytes, maxBytes, maxBytes,
                                           wire::kMaxServerDepth);
        const msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()),
                                                              bytes.size(), offset, nullptr, nullptr, limits);
        if (offset != bytes.size()) {
            error = "trailing bytes after the value";
            return std::nullopt;
        }
        return wire::ConvertValue(handle.get());
    } catch (const msgpack::insufficient_bytes&) {
        error = "truncated value";
    } catch (const msgpack::type_error&) {
        error = "not a value";
    } catch (const std::exception& exception) {
        error = std::string("unreadable value: ") + exception.what();
    }
    return std::nullopt;
}

Packet EncodeClientMessage(const ClientMessage& message) { return Encode(message); }
Packet EncodeServerMessage(const ServerMessage& message) { return Encode(message); }

std::optional<ClientMessage> DecodeClientMessage(std::span<const std::uint8_t> packet, std::string& error) {
    return Decode<ClientMessage>(packet, kMaxPacketBytes, wire::kMaxDepth, error);
}

std::optional<ServerMessage> DecodeServerMessage(std::span<const std::uint8_t> packet, std::string& error) {
    return Decode<ServerMessage>(packet, kMaxServerPacketBytes, wire::kMaxServerDepth, error);
}

RoomChannel ChannelOf(const ClientMessage& message) {
    return std::holds_alternative<StreamStateRequest>(message) ? RoomChannel::Stream : RoomChannel::Reliable;
}

// A message type not named here goes on the reliable channel, so a new stream message must be
// added to this test.
RoomChannel ChannelOf(const ServerMessage& message) {
    return std::holds_alternative<StreamStateEvent>(message) ||
                   std::holds_alternative<StreamBatchEvent>(message)
               ? RoomChannel::Stream
               : RoomChannel::Reliable;
}

// Holds only the update's own field array, without the kind, so it is an element for
// StreamBatchWriter::Add and not a packet that DecodeServerMessage could read.
Packet EncodeStreamUpdate(const StreamStateEvent& update) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack(update);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Packet(begin, begin + buffer.size());
}

// The buffer starts with the header room already in it, so updates can be appended before the
// header's size is known.
StreamBatchWriter::StreamBatchWriter() : bytes(kHeaderRoom) {}

void StreamBatchWriter::Add(std::span<const std::uint8_t> encodedUpdate) {
    // The old batch is dropped here and not in Finish, so that the span Finish returned stays
    // readable until now. Shrinking the vector keeps its capacity for the next batch.
    if (isFinished) {
        bytes.resize(kHeaderRoom);
        count = 0;
        isFinished = false;
    }
    bytes.insert(bytes.end(), encodedUpdate.begin(), encodedUpdate.end());
    ++count;
}

std::span<const std::uint8_t> StreamBatchWriter::Finish() {
    msgpack::sbuffer header;
    msgpack::packer<msgpack::sbuffer> packer(header);
    packer.pack_array(2);
    packer.pack_uint32(static_cast<std::uint32_t>(ServerMessage(StreamBatchEvent{}).index()));
    packer.pack_array(1);
    // Count() is 0 when nothing was added since the last Finish, so a second Finish in a row gives
    // an empty batch; the resize below then removes the old updates.
    packer.pack_array(static_cast<std::uint32_t>(Count()));
    if (isFinished) bytes.resize(kHeaderRoom);
    // The header goes right before the updates, in the room kept for it.
    const std::size_t start = kHeaderRoom - header.size();
    std::memcpy(bytes.data() + start, header.data(), header.size());
    isFinished = true;
    return std::span<const std::uint8_t>(bytes).subspan(start);
}

}  // namespace sf
