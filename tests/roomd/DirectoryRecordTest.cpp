// What one roomd process reads back from the shared directory is outside input: the
// records of the other processes, the holders of names and the directory's address.
#include <gtest/gtest.h>

#include "roomd/directory/DirectoryRecord.h"
#include "roomd/directory/RedisConnection.h"

namespace sf {
namespace {

// Passes process records, name holders and directory URLs through their encoders and parsers in
// memory, with no Redis server involved. A typed sample room goes through EncodeProcessRecord to
// show that good data comes back equal. A raw field map, broken one key at a time and encoded as a
// plain value, shows that bad data is refused with a message naming the faulty place. Each parser
// returns an empty result on failure and reports the reason through the error string it is given.
PublishedRoom SampleRoom(const std::string& name) {
    PublishedRoom room;
    room.name = name;
    room.loop = 2;
    room.address = {"10.0.0.7", 5057};
    room.isVisible = true;
    room.isFull = false;
    room.listing = RoomListEntry{name, 3, 10, true, {{"M", "Map_08"}, {"B", 1}}};
    // The score entry, a map with an integer key, stands only here and not in the listing, so the
    // round trip also shows that the two sets are kept apart.
    room.properties = {{"M", "Map_08"}, {"B", 1}, {"score", ValueIntMap{{1, 5}}}};
    return room;
}

// These fields must pass on their own: the fault cases put them in front of the broken room, and a
// fault here would be reported as rooms[0] instead of rooms[1].
ValueMap SampleFields() {
    return {{"name", "r1"},        {"host", "10.0.0.7"},
            {"port", 5057},        {"players", 3},
            {"max", 10},           {"open", true},
            {"visible", true},     {"full", false},
            {"lobby", ValueMap{}}, {"properties", ValueMap{}}};
}

// Uses the general value encoder because EncodeProcessRecord takes typed rooms and could not
// produce a missing key or a port given as text.
std::string DecodeError(const Value& record) {
    const Packet bytes = EncodeValue(record);
    std::string error;
    EXPECT_FALSE(DecodeProcessRecord(bytes, error)) << "read although faulty: " << record.Describe();
    return error;
}

TEST(DirectoryRecordTest, RoomsRoundTripAsAnotherProcesssRooms) {
    const std::vector<PublishedRoom> rooms{SampleRoom("00000042"), SampleRoom("123456")};
    std::string error;
    const auto read = DecodeProcessRecord(EncodeProcessRecord(rooms), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->size(), 2u);
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        PublishedRoom expected = rooms[i];
        // The writer's loop number, 2 here, does not reach the reader, which marks such rooms with
        // kOtherProcess.
        expected.loop = kOtherProcess;
        EXPECT_EQ((*read)[i], expected);
    }
    EXPECT_TRUE(DecodeProcessRecord(EncodeProcessRecord({}), error)) << error;
}

TEST(DirectoryRecordTest, AFaultyRecordIsRefusedWholeWithThePlaceOfTheFault) {
    // A null value drops the key and any other value replaces it, so one helper builds both the
    // missing and the wrong fields.
    const auto with = [](const std::string& key, Value value) {
        ValueMap fields = SampleFields();
        if (value.IsNull()) {
            fields.erase(key);
        } else {
            fields[key] = std::move(value);
        }
        // Both rooms are called r1 unless the name itself is changed, so a bad host comes with a
        // repeated name too. The expected rooms[1].host therefore also fixes the order: field
        // faults are reported ahead of duplicates.
        return Value(ValueMap{{"rooms", ValueList{SampleFields(), fields}}});
    };
    // Numbers sit just past their bounds: ports 0 and 65536 lie either side of 1 to 65535, and 11
    // players exceed the sample's max of 10. Types are not converted, so 1 is no boolean and
    // "5057" is no port.
    const struct {
        Value record;
        std::string error;
    } cases[] = {
        {Value(ValueList{}), "rooms: expected a list"},
        {Value(ValueMap{{"rooms", ValueMap{}}}), "rooms: expected a list"},
        {Value(ValueMap{{"rooms", ValueList{Value(7)}}}), "rooms[0] is not a map"},
        {with("name", Value()), "rooms[1].name"},
        {with("name", ""), "rooms[1].name"},
        {with("name", std::string(65, 'n')), "rooms[1].name"},
        {with("name", "a\nb"), "rooms[1].name"},
        {with("name", 5), "rooms[1].name"},
        {with("host", "a b"), "rooms[1].host"},
        {with("host", std::string(256, 'h')), "rooms[1].host"},
        {with("port", 0), "rooms[1].port"},
        {with("port", 65536), "rooms[1].port"},
        {with("port", "5057"), "rooms[1].port"},
        {with("max", 0), "rooms[1].max"},
        {with("players", 11), "rooms[1].players"},
        {with("players", -1), "rooms[1].players"},
        {with("open", 1), "rooms[1].open"},
        {with("full", Value()), "rooms[1].full"},
        {with("lobby", ValueList{}), "rooms[1].lobby"},
        {with("properties", "x"), "rooms[1].properties"},
        {with("properties", ValueMap{{"big", std::string(5000, 'x')}}), "rooms[1].properties"},
        {Value(ValueMap{{"rooms", ValueList{SampleFields(), SampleFields()}}}),
         "rooms[1].name: r1 appears twice"},
    };
    for (const auto& fault : cases) {
        const std::string error = DecodeError(fault.record);
        EXPECT_TRUE(error.starts_with(fault.error)) << "got \"" << error << "\", expected " << fault.error;
    }
    std::string error;
    const Packet good = EncodeProcessRecord({SampleRoom("r")});
    for (const Packet& bytes : {Packet{}, Packet(good.begin(), good.end() - 1), Packet{0xc1}}) {
        EXPECT_FALSE(DecodeProcessRecord(bytes, error));
        EXPECT_FALSE(error.empty());
    }
    // The record itself is whole here, so only a decoder that checks that it used up its input can
    // notice the extra byte.
    Packet trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(DecodeProcessRecord(trailing, error));
    EXPECT_EQ(error, "trailing bytes after the value");
}

TEST(DirectoryRecordTest, NameHoldersReadOnlyInTheirOneForm) {
    std::string error;
    const NameHolder holder{"a1b2-c_3", {"roomd-2.internal", 5056}};
    const auto read = DecodeNameHolder(EncodeNameHolder(holder), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->processId, holder.processId);
    EXPECT_EQ(read->address, holder.address);
    // Each string departs from the form "p h 5" in one way, such as a doubled space or a sign. The
    // last port, twenty nines, does not fit in 64 bits, so it must be refused and not wrap round
    // to a usable number.
    for (const char* bad : {"", "p", "p h", "p h 5 x", "p  h 5", "p h 0", "p h 65536", "p h +5", "p h 5x",
                            "p h -5", "p/q h 5", "p h\x01 5", " p h 5", "p h 99999999999999999999"}) {
        EXPECT_FALSE(DecodeNameHolder(bad, error)) << "read \"" << bad << "\"";
    }
}

TEST(DirectoryRecordTest, TheDirectoryAddressIsARedisUrlOfHostAndPort) {
    std::string error;
    // A missing port becomes 6379, and a bare slash at the end is accepted.
    const struct {
        const char* url;
        const char* host;
        int port;
    } good[] = {{"redis://127.0.0.1:6380", "127.0.0.1", 6380},
                {"redis://cache.internal", "cache.internal", 6379},
                {"redis://cache:7000/", "cache", 7000}};
    for (const auto& each : good) {
        const auto address = RedisAddress::Parse(each.url, error);
        ASSERT_TRUE(address) << each.url << ": " << error;
        EXPECT_EQ(address->host, each.host);
        EXPECT_EQ(address->port, each.port);
    }
    // Parts that a fuller URL could carry, such as a user, a database number or a query, are
    // refused and not silently ignored.
    for (const char* bad :
         {"", "127.0.0.1:6379", "http://h:1", "redis://", "redis://:6379", "redis://h:0", "redis://h:65536",
          "redis://h:x", "redis://user:pw@h:1", "redis://h:1/2", "redis://h:1?db=2", "redis://[::1]:6379"}) {
        EXPECT_FALSE(RedisAddress::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace sf
