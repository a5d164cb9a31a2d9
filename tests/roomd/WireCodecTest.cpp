// The packet codec: every value type survives a round trip, and every kind of bad
// packet is refused with a reason instead of being half read.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "roomd/wire/WireCodec.h"

namespace sf {
namespace {

// Runs the given callback against a msgpack packer and copies the result into a Packet of its own,
// because the buffer dies with this function. It lets the tests below write bytes field by field
// instead of going through EncodeClientMessage, so they can build packets of an older or broken
// shape.
Packet Pack(const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& write) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    write(packer);
    return Packet(buffer.data(), buffer.data() + buffer.size());
}

TEST(WireCodecTest, EveryValueTypeSurvivesARoundTrip) {
    // The neighbours are chosen to be easy to mix up on the wire: whole-number floats such as
    // 100.0f beside integers, a string-keyed map beside an integer-keyed one, an empty map beside
    // filled ones. 2147483647 is the largest int32, and the byte array holds both 0 and 255.
    const ValueList args = {Value{},
                            true,
                            -7,
                            2147483647,
                            1.5f,
                            100.0f,
                            -3.0f,
                            1e10f,
                            "Map_08",
                            ByteArray{0, 255, 7},
                            Vector2{0.5f, -1},
                            Vector3{1, 2, 3},
                            Quaternion{0, 0, 0, 1},
                            ValueList{1, "two"},
                            ValueMap{{"k", 3}, {"n", "Ann"}},
                            ValueIntMap{{1, "blue"}, {2, "red"}},
                            ValueMap{}};
    const ClientMessage sent = RpcRequest{1001, "SpawnOnNetwork", RpcTarget::OthersBuffered, args};
    std::string error;
    const auto decoded = DecodeClientMessage(EncodeClientMessage(sent), error);
    // This has to be an ASSERT, since the next line dereferences the result and an empty one holds
    // no message.
    ASSERT_TRUE(decoded) << error;
    const auto& call = std::get<RpcRequest>(*decoded);
    EXPECT_EQ(call.viewId, 1001);
    EXPECT_EQ(call.name, "SpawnOnNetwork");
    EXPECT_EQ(call.target, RpcTarget::OthersBuffered);
    EXPECT_EQ(call.args, args);
    EXPECT_EQ(ChannelOf(*decoded), RoomChannel::Reliable);

    // The joined event nests options, property maps and player records, so it covers structures
    // that the RPC arguments above do not. The token 99 comes last, after all the nested parts,
    // and is checked below.
    const ServerMessage joined = RoomJoinedEvent{"room",
                                                 true,
                                                 1,
                                                 1,
                                                 RoomOptions{true, false, 10, 20, {"M", "B"}},
                                                 {{"M", "Map_50"}},
                                                 {PlayerRecord{1, "Ann", {{"t", 2}}, false}},
                                                 99};
    const auto back = DecodeServerMessage(EncodeServerMessage(joined), error);
    ASSERT_TRUE(back) << error;
    const auto& event = std::get<RoomJoinedEvent>(*back);
    EXPECT_EQ(event.options, (RoomOptions{true, false, 10, 20, {"M", "B"}}));
    // at() throws on a missing player or key, which gtest reports as a failure, where operator[]
    // on the vector would read out of bounds.
    EXPECT_EQ(event.players.at(0).properties.at("t"), Value(2));
    EXPECT_EQ(event.rejoinToken, 99u);
    EXPECT_EQ(ChannelOf(ServerMessage{StreamStateEvent{}}), RoomChannel::Stream);
}

TEST(WireCodecTest, AStreamBatchOfUpdatesPackedOnceReadsAsTheUpdatesInOrder) {
    // Each entry is sender, view id and values. The second has no values at all, so an empty list
    // must also keep its place between two filled ones.
    const std::vector<StreamStateEvent> updates = {{1, 1001, {1, Vector3{1, 2, 3}, ByteArray{9}}},
                                                   {2, 2001, {}},
                                                   {3, 3001, {Quaternion{0, 0, 0, 1}, "x"}}};
    StreamBatchWriter writer;
    for (int round = 0; round < 2; ++round) {  // a finished writer starts afresh
        for (const StreamStateEvent& update : updates) writer.Add(EncodeStreamUpdate(update));
        EXPECT_EQ(writer.Count(), updates.size());
        // The span does not own its bytes, so they are copied into a Packet before the writer is
        // touched again in the next round.
        const std::span<const std::uint8_t> finished = writer.Finish();
        const Packet batch(finished.begin(), finished.end());
        EXPECT_EQ(writer.Count(), 0u);
        // Joining updates that were encoded one by one must give the same bytes as encoding the
        // whole event, so a receiver needs just one way to read a batch.
        EXPECT_EQ(batch, EncodeServerMessage(StreamBatchEvent{updates}));
        std::string error;
        const auto decoded = DecodeServerMessage(batch, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(ChannelOf(*decoded), RoomChannel::Stream);
        const auto& read = std::get<StreamBatchEvent>(*decoded).updates;
        // The loop indexes updates by the size of what was read, so a longer result has to stop
        // the test here.
        ASSERT_EQ(read.size(), updates.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].senderActorNumber, updates[i].senderActorNumber);
            EXPECT_EQ(read[i].viewId, updates[i].viewId);
            EXPECT_EQ(read[i].values, updates[i].values);
        }
    }
}

TEST(WireCodecTest, AConnectRequestOfTheFirstProtocolReadsAsVersionOne) {
    std::string error;
    // A packet is an array of two: the kind number, then an array of the fields. This one has kind
    // 0 with two strings and no version field, and the decoder must fill in 1 for it.
    const auto old = DecodeClientMessage(Pack([](auto& p) {
                                             p.pack_array(2);
                                             p.pack_uint32(0);
                                             p.pack_array(2);
                                             p.pack("squadfall");
                                             p.pack("1.0");
                                         }),
                                         error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(std::get<ConnectRequest>(*old).protocolVersion, 1);
    // The request is built from the same two strings, yet its version comes back as
    // kRoomProtocolVersion, so the current encoding does carry the field that the old one lacks.
    const auto current = DecodeClientMessage(EncodeClientMessage(ConnectRequest{"squadfall", "1.0"}), error);
    ASSERT_TRUE(current) << error;
    EXPECT_EQ(std::get<ConnectRequest>(*current).protocolVersion, kRoomProtocolVersion);
}

TEST(WireCodecTest, RefusesEveryKindOfBadPacket) {
    // A correct packet is the base for the truncated and trailing cases, so the cut or the extra
    // byte is the one thing wrong with them.
    const Packet valid = EncodeClientMessage(SetRoomPropertiesRequest{{{"T", 100}}});
    Packet trailing = valid;
    // 0xc0 is a complete msgpack nil, so the bytes are still well formed piece by piece. The
    // decoder has to notice that data remains after the first object.
    trailing.push_back(0xc0);
    Packet deep = Pack([](auto& p) {
        p.pack_array(2);
        p.pack_uint32(10);  // RpcRequest
        p.pack_array(4);
        p.pack_int(1);
        p.pack("x");
        p.pack_int(0);
        // Each array holds the next one, and the nil below fills the innermost, so the packet is
        // complete msgpack. The first of the 40 is the argument list itself, which leaves the
        // depth as the reason to refuse it.
        for (int i = 0; i < 40; ++i) p.pack_array(1);
        p.pack_nil();
    });
    // Each row is meant to break one rule, and its name is printed when the packet gets through.
    // 0xc1 is a byte that msgpack reserves and does not use, and the oversized row is one byte
    // past kMaxPacketBytes.
    const struct {
        const char* name;
        Packet bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", {0xc1, 0xff, 0x00, 0x13}},
        {"truncated", Packet(valid.begin(), valid.begin() + valid.size() / 2)},
        {"trailing bytes", trailing},
        {"oversized", Packet(kMaxPacketBytes + 1, 0x90)},
        {"not an array", Pack([](auto& p) { p.pack("hello"); })},
        {"unknown kind", Pack([](auto& p) {
             p.pack_array(2);
             p.pack_uint32(99);
             p.pack_array(0);
         })},
        {"wrong field count", Pack([](auto& p) {
             p.pack_array(2);
             p.pack_uint32(0);
             // Two fields would read as a version one request, so one field is just below the
             // smallest accepted count.
             p.pack_array(1);
             p.pack("squadfall");
         })},
        {"field of the wrong type", Pack([](auto& p) {
             p.pack_array(2);
             p.pack_uint32(0);
             p.pack_array(2);
             p.pack_int(5);
             p.pack("1.0");
         })},
        {"receiver group out of range", Pack([](auto& p) {
             p.pack_array(2);
             p.pack_uint32(10);
             p.pack_array(4);
             p.pack_int(1);
             p.pack("x");
             // The view id, name and empty argument list are all acceptable here; the 9 is what
             // lies outside the receiver groups.
             p.pack_int(9);
             p.pack_array(0);
         })},
        {"integer beyond int32", Pack([](auto& p) {
             p.pack_array(2);
             p.pack_uint32(6);
             p.pack_array(1);
             p.pack_map(1);
             p.pack("T");
             // 1 << 40 is 1099511627776, far above 2147483647. It must be refused rather than cut
             // down to 32 bits.
             p.pack_uint64(1ull << 40);
         })},
        {"mixed map keys", Pack([](auto& p) {
             p.pack_array(2);
             p.pack_uint32(6);
             p.pack_array(1);
             p.pack_map(2);
             p.pack("T");
             p.pack_int(1);
             // The first key was the string "T" and this one is an integer, so the map fits
             // neither ValueMap nor ValueIntMap.
             p.pack_int(2);
             p.pack_int(3);
         })},
        {"vector of the wrong size", Pack([](auto& p) {
             p.pack_array(2);
             p.pack_uint32(6);
             p.pack_array(1);
             p.pack_map(1);
             p.pack("v");
             // Five bytes cannot hold a whole number of four-byte floats, though the extension
             // itself is well formed.
             p.pack_ext(5, 2);
             p.pack_ext_body("abcde", 5);
         })},
        {"nested too deep", deep},
    };
    // The error string is new for each row, so a message left by an earlier row cannot satisfy the
    // second check.
    for (const auto& badCase : cases) {
        std::string error;
        EXPECT_FALSE(DecodeClientMessage(badCase.bytes, error)) << badCase.name;
        EXPECT_FALSE(error.empty()) << badCase.name;
    }
    // The same strictness reaches into the updates of a stream batch.
    const auto batchKind = static_cast<std::uint32_t>(ServerMessage(StreamBatchEvent{}).index());
    // A correct update has three fields, so 2 and 4 are the nearest wrong counts on either side.
    // The batch around it is sound: one field, holding a list of one update.
    for (const std::uint32_t fields : {2u, 4u}) {
        const Packet batch = Pack([&](auto& p) {
            p.pack_array(2);
            p.pack_uint32(batchKind);
            p.pack_array(1);
            p.pack_array(1);
            p.pack_array(fields);
            for (std::uint32_t i = 0; i < fields; ++i) p.pack_int(1);
        });
        std::string error;
        EXPECT_FALSE(DecodeServerMessage(batch, error)) << "an update of " << fields << " fields";
    }
}

}  // namespace
}  // namespace sf
