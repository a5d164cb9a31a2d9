/*
 * Turns the rooms and name holders of one process into the bytes and text kept in the shared
 * store, and checks them field by field when they come back. DecodeProcessRecord walks the list
 * and hands each entry to ReadRoom, which fills a room only once its fields have passed. One
 * faulty or repeated room refuses the whole record, and the error carries its index. The encoders
 * do not check what they write, so the limits are applied on reading. The functions share no
 * mutable state.
 */
#include "roomd/directory/DirectoryRecord.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace sf {
namespace {

constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxHostBytes = 255;
constexpr std::int32_t kMaxPlayers = 1000;
constexpr std::size_t kMaxPropertyBytes = 4096;

// The cast to unsigned keeps bytes from 0x80 up from comparing as negative where char is signed.
// Space is refused along with the control bytes because a name holder uses it as the separator;
// IsValidRoomName below does allow spaces.
bool IsValidHost(std::string_view host) {
    return !host.empty() && host.size() <= kMaxHostBytes &&
           std::none_of(host.begin(), host.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

bool IsValidRoomName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameBytes &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// One room of a record; false with `error` naming the faulty field.
bool ReadRoom(const Value& value, PublishedRoom& room, std::string& error) {
    const ValueMap* fields = value.Map();
    if (!fields) {
        // This text has no leading dot, unlike those built by fail. DecodeProcessRecord looks at
        // the first character to decide whether to put a space after the index.
        error = "is not a map";
        return false;
    }
    const auto field = [&](const char* key) -> const Value* {
        const auto found = fields->find(key);
        return found == fields->end() ? nullptr : &found->second;
    };
    // Returns false so that a check can set the error and leave the function in one statement.
    const auto fail = [&](const char* key, const char* expected) {
        error = std::string(".") + key + ": expected " + expected;
        return false;
    };
    const Value* name = field("name");
    if (!name || !name->IsText() || !IsValidRoomName(name->AsText())) return fail("name", "a room name");
    const Value* host = field("host");
    if (!host || !host->IsText() || !IsValidHost(host->AsText())) return fail("host", "a host");
    const Value* port = field("port");
    if (!port || !port->IsInt() || port->AsInt() < 1 || port->AsInt() > 65535)
        return fail("port", "1 to 65535");
    // Read before "players", whose upper bound is this value: with max 8, players 8 passes and 9
    // is refused.
    const Value* max = field("max");
    if (!max || !max->IsInt() || max->AsInt() < 1 || max->AsInt() > kMaxPlayers)
        return fail("max", "1 to 1000");
    const Value* players = field("players");
    if (!players || !players->IsInt() || players->AsInt() < 0 || players->AsInt() > max->AsInt())
        return fail("players", "0 to max");
    bool flags[3] = {};
    // The order fixes the indexes used further down: flags[0] is open, flags[1] visible and
    // flags[2] full. Reordering the keys means changing those uses too.
    const char* flagKeys[3] = {"open", "visible", "full"};
    for (int i = 0; i < 3; ++i) {
        const Value* flag = field(flagKeys[i]);
        if (!flag || flag->Type() != ValueType::Bool) return fail(flagKeys[i], "true or false");
        flags[i] = flag->AsBool();
    }
    // The same bound a room of this process has, so another's room costs no more.
    const auto isPropertyMap = [](const Value* map) {
        return map && map->Map() && EncodedSize(*map) <= kMaxPropertyBytes;
    };
    const Value* lobby = field("lobby");
    if (!isPropertyMap(lobby)) return fail("lobby", "a map of at most 4096 bytes");
    const Value* properties = field("properties");
    if (!isPropertyMap(properties)) return fail("properties", "a map of at most 4096 bytes");
    // Nothing is written to the room before this point, so a refused entry leaves it as the caller
    // made it. The pointers used here were all checked above, and the port fits 16 bits.
    room.name = name->AsText();
    // The loop is not part of the record; rooms read from one are marked as belonging to another
    // process.
    room.loop = kOtherProcess;
    room.address = LoopAddress{host->AsText(), static_cast<std::uint16_t>(port->AsInt())};
    room.isVisible = flags[1];
    room.isFull = flags[2];
    room.listing = RoomListEntry{room.name, players->AsInt(), max->AsInt(), flags[0], *lobby->Map()};
    room.properties = *properties->Map();
    return true;
}

}  // namespace

// With no space allowed, an id ends at the first space of a name holder. That is what lets the
// holder text be split, and lets the Redis scripts compare an id followed by a space.
bool IsValidProcessId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
               c == '_';
    });
}

// The keys and value types must match what ReadRoom looks up, because a missing or differently
// typed field makes readers refuse the whole record. No rooms gives an empty list, which decodes
// to an empty vector and not to a failure.
Packet EncodeProcessRecord(const std::vector<PublishedRoom>& rooms) {
    ValueList list;
    list.reserve(rooms.size());
    for (const PublishedRoom& room : rooms) {
        list.push_back(ValueMap{
            {"name", room.name},
            {"host", room.address.host},
            {"port", static_cast<std::int32_t>(room.address.port)},
            {"players", room.listing.playerCount},
            {"max", room.listing.maxPlayers},
            {"open", room.listing.isOpen},
            {"visible", room.isVisible},
            {"full", room.isFull},
            {"lobby", room.listing.lobbyProperties},
            {"properties", room.properties},
        });
    }
    return EncodeValue(ValueMap{{"rooms", std::move(list)}});
}

std::optional<std::vector<PublishedRoom>> DecodeProcessRecord(std::span<const std::uint8_t> bytes,
                                                              std::string& error) {
    const std::optional<Value> value = DecodeValue(bytes, kMaxProcessRecordBytes, error);
    if (!value) return std::nullopt;
    const ValueMap* top = value->Map();
    // The default iterator only gives the conditional a value when the top is no map. The test
    // below checks top first, so that iterator is not compared or followed.
    const auto rooms = top ? top->find("rooms") : ValueMap::const_iterator{};
    if (!top || rooms == top->end() || !rooms->second.List()) {
        error = "rooms: expected a list";
        return std::nullopt;
    }
    std::vector<PublishedRoom> published;
    std::set<std::string> names;
    const ValueList& list = *rooms->second.List();
    published.reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        PublishedRoom room;
        std::string fault;
        if (!ReadRoom(list[index], room, fault)) {
            // Joins to "rooms[2].port: expected 1 to 65535" for a bad field, or "rooms[2] is not a
            // map" for a bad entry.
            error = "rooms[" + std::to_string(index) + "]" + (fault.starts_with(".") ? fault : " " + fault);
            return std::nullopt;
        }
        // Taken before the room is moved into the result, while its name is still there to compare
        // and to report.
        if (!names.insert(room.name).second) {
            error = "rooms[" + std::to_string(index) + "].name: " + room.name + " appears twice";
            return std::nullopt;
        }
        published.push_back(std::move(room));
    }
    return published;
}

// The process id comes first because the claim and release scripts recognise the holder by the
// start of this text.
std::string EncodeNameHolder(const NameHolder& holder) {
    return holder.processId + " " + holder.address.host + " " + std::to_string(holder.address.port);
}

std::optional<NameHolder> DecodeNameHolder(std::string_view text, std::string& error) {
    const std::size_t first = text.find(' ');
    // Exactly two spaces are required. In "p1 h 80" they are at 2 and 4, which gives "p1", "h" and
    // "80". In "p1  80" they are adjacent, so the host is empty and is refused below.
    const std::size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
    if (second == std::string_view::npos || text.find(' ', second + 1) != std::string_view::npos) {
        error = "expected \"<process id> <host> <port>\"";
        return std::nullopt;
    }
    const std::string_view id = text.substr(0, first);
    const std::string_view host = text.substr(first + 1, second - first - 1);
    const std::string_view portText = text.substr(second + 1);
    if (!IsValidProcessId(id)) {
        error = "bad process id";
        return std::nullopt;
    }
    if (!IsValidHost(host)) {
        error = "bad host";
        return std::nullopt;
    }
    unsigned port = 0;
    const auto [end, failure] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The end check refuses trailing text such as "80x", and the range check refuses 0 and 70000,
    // which both parse. Emptiness is tested first, so front() is not called on empty text.
    if (portText.empty() || failure != std::errc{} || end != portText.data() + portText.size() || port < 1 ||
        port > 65535 || portText.front() == '+') {
        error = "bad port";
        return std::nullopt;
    }
    return NameHolder{std::string(id), LoopAddress{std::string(host), static_cast<std::uint16_t>(port)}};
}

}  // namespace sf
