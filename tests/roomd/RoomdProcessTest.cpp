// A running roomd process under attack from one peer while it serves the others:
// garbage, truncated, oversized and spoofed packets, then a flood. Also a dropped
// peer that rejoins its slot, and the summary on SIGTERM.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "RoomdTestPeers.h"

namespace sf {
namespace {

using test::RawRoomPeer;
using test::RoomdProcess;

std::optional<RoomJoinedEvent> ConnectAndJoin(RawRoomPeer& peer, const ClientMessage& join) {
    peer.Send(ConnectRequest{"squadfall", "1.0"});
    const auto accepted = peer.WaitFor<ConnectResponse>();
    if (!accepted || !accepted->isAccepted) return std::nullopt;
    peer.Send(join);
    return peer.WaitFor<RoomJoinedEvent>();
}

TEST(RoomdProcessTest, KeepsServingOthersWhileOnePeerSendsGarbageSpoofsAndFloods) {
    RoomdProcess roomd({"--port", "0"});
    ASSERT_NE(roomd.port, 0) << roomd.Output();

    RawRoomPeer oldVersion(roomd.port);
    oldVersion.Send(ConnectRequest{"squadfall", "0.9"});
    const auto refused = oldVersion.WaitFor<ConnectResponse>();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->isAccepted);
    EXPECT_EQ(refused->refusal, DisconnectCause::VersionMismatch);
    EXPECT_EQ(oldVersion.WaitForDisconnect(), DisconnectCause::VersionMismatch);

    // A client of the first room protocol (no protocol field, no stream batches) is told why.
    RawRoomPeer oldProtocol(roomd.port);
    msgpack::sbuffer firstProtocol;
    msgpack::packer<msgpack::sbuffer> packer(firstProtocol);
    packer.pack_array(2);
    packer.pack_uint32(0);
    packer.pack_array(2);
    packer.pack("squadfall");
    packer.pack("1.0");
    oldProtocol.SendBytes(Packet(firstProtocol.data(), firstProtocol.data() + firstProtocol.size()));
    const auto protocolRefused = oldProtocol.WaitFor<ConnectResponse>();
    ASSERT_TRUE(protocolRefused);
    EXPECT_FALSE(protocolRefused->isAccepted);
    EXPECT_EQ(protocolRefused->refusal, DisconnectCause::VersionMismatch);
    EXPECT_NE(protocolRefused->reason.find("protocol 1"), std::string::npos) << protocolRefused->reason;

    RawRoomPeer host(roomd.port);
    ASSERT_TRUE(ConnectAndJoin(
        host, CreateRoomRequest{"arena", RoomOptions{true, true, 10, 20, {}}, {}, "host", {}}));
    host.Send(RpcRequest{7, "SpawnOnNetwork", RpcTarget::OthersBuffered, {1001}});
    RawRoomPeer attacker(roomd.port);
    const auto attackerJoin = ConnectAndJoin(attacker, JoinRoomRequest{"arena", "attacker", {}, 0});
    ASSERT_TRUE(attackerJoin);
    EXPECT_EQ(attackerJoin->actorNumber, 2);

    const Packet valid = EncodeClientMessage(RpcRequest{7, "Ping", RpcTarget::Others, {}});
    Packet trailing = valid;
    trailing.push_back(0);
    for (const Packet& bad : {Packet{0xde, 0xad, 0xbe, 0xef}, Packet(valid.begin(), valid.end() - 3),
                              trailing, Packet(kMaxPacketBytes + 100, 0xc0), Packet{}}) {
        attacker.SendBytes(bad);
    }
    // Speaking for the host: its properties, its buffered calls, its view's stream.
    attacker.Send(SetPlayerPropertiesRequest{1, {{"k", 99}}});
    attacker.Send(RemoveBufferedCallsRequest{1});
    attacker.Send(StreamStateRequest{1001, {1, 1, Vector2{}, 0}});
    attacker.Send(RpcRequest{7, "Ping", RpcTarget::Others, {}});

    // The honest ping arrives stamped with the attacker's own actor, and nothing spoofed got through.
    const auto ping = host.WaitFor<RpcEvent>();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->senderActorNumber, 2);
    for (const ServerMessage& message : host.received) {
        EXPECT_FALSE(std::holds_alternative<PlayerPropertiesChangedEvent>(message));
        EXPECT_FALSE(std::holds_alternative<StreamStateEvent>(message));
    }
    RawRoomPeer late(roomd.port);
    ASSERT_TRUE(ConnectAndJoin(late, JoinRoomRequest{"arena", "late", {}, 0}));
    const auto spawn = late.WaitFor<RpcEvent>();
    ASSERT_TRUE(spawn) << "the host's buffered call survived the spoofed removal";
    EXPECT_EQ(spawn->name, "SpawnOnNetwork");
    EXPECT_EQ(spawn->senderActorNumber, 1);

    for (int i = 0; i < 1000; ++i) attacker.Send(RpcRequest{7, "Spam", RpcTarget::Others, {i}});
    EXPECT_EQ(attacker.WaitForDisconnect(), DisconnectCause::Flooding);

    host.Send(RpcRequest{7, "StillHere", RpcTarget::Others, {}});
    std::optional<RpcEvent> still;
    do {
        still = late.WaitFor<RpcEvent>();
    } while (still && still->name != "StillHere");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->senderActorNumber, 1);

    EXPECT_EQ(roomd.Stop(), 0);
    const std::string output = roomd.Output();
    EXPECT_NE(output.find("malformed packets 5,"), std::string::npos) << output;
    EXPECT_NE(output.find("refused requests 3,"), std::string::npos) << output;
    EXPECT_NE(output.find("peers kicked 1"), std::string::npos) << output;
    EXPECT_NE(output.find("room \"arena\" created"), std::string::npos) << output;
}

TEST(RoomdProcessTest, ADroppedPeerIsReportedAndRejoinsItsSlot) {
    RoomdProcess roomd({"--port", "0", "--peer-timeout-ms", "300"});
    ASSERT_NE(roomd.port, 0) << roomd.Output();
    RawRoomPeer host(roomd.port);
    ASSERT_TRUE(ConnectAndJoin(host, CreateRoomRequest{"room", RoomOptions{}, {}, "host", {}}));
    std::uint64_t token = 0;
    {
        RawRoomPeer guest(roomd.port);
        const auto joined = ConnectAndJoin(guest, JoinRoomRequest{"room", "guest", {}, 0});
        ASSERT_TRUE(joined);
        token = joined->rejoinToken;
        guest.DropSilently();
    }
    const auto dropped = host.WaitFor<PlayerLeftEvent>();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->actorNumber, 2);
    EXPECT_TRUE(dropped->isInactive);

    RawRoomPeer back(roomd.port);
    const auto rejoined = ConnectAndJoin(back, JoinRoomRequest{"room", "guest", {}, token});
    ASSERT_TRUE(rejoined);
    EXPECT_EQ(rejoined->actorNumber, 2);
    const auto entered = host.WaitFor<PlayerEnteredEvent>();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->player.actorNumber, 2);
    EXPECT_EQ(roomd.Stop(), 0);
}

TEST(RoomdProcessTest, WithTwoLoopsTheSecondRoomIsSentOnToTheSecondLoop) {
    RoomdProcess roomd({"--port", "0", "--loops", "2"});
    ASSERT_NE(roomd.port, 0) << roomd.Output();
    RawRoomPeer first(roomd.port);
    ASSERT_TRUE(ConnectAndJoin(first, CreateRoomRequest{"first", {}, {}, "a", {}}));

    RawRoomPeer second(roomd.port);
    second.Send(ConnectRequest{"squadfall", "1.0"});
    ASSERT_TRUE(second.WaitFor<ConnectResponse>());
    second.Send(CreateRoomRequest{"second", {}, {}, "b", {}});
    const auto redirect = second.WaitFor<RoomRedirectEvent>();
    ASSERT_TRUE(redirect);
    EXPECT_NE(roomd.Output().find("roomd loop 1 listening on 127.0.0.1:" + std::to_string(redirect->port)),
              std::string::npos)
        << roomd.Output();
    RawRoomPeer moved(redirect->port);
    const auto created = ConnectAndJoin(moved, CreateRoomRequest{"second", {}, {}, "b", {}});
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isCreated);
    EXPECT_EQ(roomd.Stop(), 0);
    EXPECT_NE(roomd.Output().find("rooms open 2"), std::string::npos) << roomd.Output();
}

}  // namespace
}  // namespace sf
