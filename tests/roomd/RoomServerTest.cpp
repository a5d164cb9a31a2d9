// The transport-free server core: limits and refusals, and a session that returns on
// a new connection while the old one still looks alive.
#include <gtest/gtest.h>

#include "roomd/core/RoomServer.h"

namespace sf {
namespace {

// Drives RoomServer by direct calls, with peers as plain numbers and time as an argument, so no
// sockets or waiting are involved. A test connects peers, hands in their messages, and then reads
// what the server queued: deliveries, disconnects to carry out, and statistics. Taking deliveries
// empties the queue for all peers at once, so the fixture sorts them into one inbox per peer and a
// test can read them one peer at a time. The last test works without the fixture and runs two
// servers over one shared RoomDirectory.
class RoomServerTest : public ::testing::Test {
protected:
    // TEST_F builds the fixture without arguments, so its tests run on the default settings. That
    // is why a test can read the limits from a fresh RoomServerSettings.
    explicit RoomServerTest(RoomServerSettings settings = {}) : server(std::move(settings)) {}

    // Both steps are needed before a peer may do anything else. The server's answer stays queued,
    // so tests that count messages usually call Received once afterwards.
    void Connect(PeerId peer) {
        server.ConnectPeer(peer, now);
        server.HandleMessage(peer, ConnectRequest{"squadfall", "1.0"}, now);
    }

    // What `peer` received since the last call.
    std::vector<ServerMessage> Received(PeerId peer) {
        // This also takes the messages of the other peers. They must be kept in the inbox, or
        // reading peer 3 first would lose what peer 1 was sent.
        for (Delivery& delivery : server.TakeDeliveries()) {
            for (const PeerId each : delivery.peers) inbox[each].push_back(delivery.message);
        }
        // Leaves an empty inbox behind, so the next call returns only newer messages.
        return std::exchange(inbox[peer], {});
    }

    // Messages of other types are thrown away too: after asking for RoomJoinedEvent, a failure
    // sent in the same stretch can no longer be found.
    template <class Message>
    std::vector<Message> ReceivedOf(PeerId peer) {
        std::vector<Message> found;
        for (const ServerMessage& message : Received(peer)) {
            if (const auto* typed = std::get_if<Message>(&message)) found.push_back(*typed);
        }
        return found;
    }

    RoomServer server;
    // Simulated seconds that move only when a test moves them. Messages sent with the same value
    // count as simultaneous, however long the test really takes.
    double now = 0;
    std::map<PeerId, std::vector<ServerMessage>> inbox;
};

TEST_F(RoomServerTest, RefusesOperationsOutOfPlaceOrBeyondTheLimits) {
    // Calls ConnectPeer alone, leaving out the ConnectRequest that Connect would send.
    server.ConnectPeer(9, now);
    server.HandleMessage(9, CreateRoomRequest{"early", {}, {}, "", {}}, now);
    EXPECT_TRUE(Received(9).empty()) << "nothing before the version is accepted";
    EXPECT_EQ(server.Stats().requestsRefused, 1u);

    Connect(1);
    Received(1);
    const struct {
        CreateRoomRequest request;
        RoomErrorCode code;
    } cases[] = {
        {{"", {}, {}, "", {}}, RoomErrorCode::InvalidRequest},
        {{std::string(65, 'x'), {}, {}, "", {}}, RoomErrorCode::InvalidRequest},
        {{"bad\nname", {}, {}, "", {}}, RoomErrorCode::InvalidRequest},
        {{"big", RoomOptions{true, true, 500, 20, {}}, {}, "", {}}, RoomErrorCode::InvalidRequest},
        {{"fast", RoomOptions{true, true, 10, 1000, {}}, {}, "", {}}, RoomErrorCode::InvalidRequest},
    };
    for (const auto& badCase : cases) {
        server.HandleMessage(1, badCase.request, now);
        // Reading empties the inbox, so the count of one belongs to this case alone.
        const auto failures = ReceivedOf<OperationFailedEvent>(1);
        ASSERT_EQ(failures.size(), 1u) << badCase.request.name;
        EXPECT_EQ(failures[0].code, badCase.code) << badCase.request.name;
    }

    // The refused requests must not have left peer 1 in a room or cut it off. The limit of 1
    // player fills the room with its creator, which the refused join at the end of this test
    // relies on.
    server.HandleMessage(1, CreateRoomRequest{"solo", RoomOptions{true, true, 1, 20, {}}, {}, "", {}}, now);
    EXPECT_EQ(ReceivedOf<RoomJoinedEvent>(1).size(), 1u);
    // Properties a few at a time still stop at the limit.
    for (int batch = 0; batch < 3; ++batch) {
        ValueMap properties;
        for (int i = 0; i < 40; ++i) properties["p" + std::to_string(batch * 40 + i)] = i;
        server.HandleMessage(1, SetRoomPropertiesRequest{properties}, now);
        server.HandleMessage(1, SetPlayerPropertiesRequest{1, properties}, now);
    }
    // Each batch brings 40 new keys. The second would make 80 and is refused whole: filling up to
    // the limit would leave more than 40 unless the limit were exactly that.
    EXPECT_EQ(server.FindRoom("solo")->Properties().size(), 40u);
    // The three player batches give one event, so the refused ones are not announced either.
    EXPECT_EQ(ReceivedOf<PlayerPropertiesChangedEvent>(1).size(), 1u);
    server.HandleMessage(1, SetRoomPropertiesRequest{{{"big", std::string(5000, 'x')}}}, now);
    EXPECT_FALSE(server.FindRoom("solo")->Properties().contains("big")) << "beyond the byte budget";
    Connect(2);
    Received(2);
    server.HandleMessage(2, JoinRoomRequest{"solo", "", {}, 0}, now);
    EXPECT_EQ(ReceivedOf<OperationFailedEvent>(2).at(0).code, RoomErrorCode::RoomFull);
}

TEST_F(RoomServerTest, WhatOnePlayerStoresNeverMakesTheRoomUnreadableForJoiners) {
    // As deep as a client packet allows, and as large as the budget allows.
    Value deep = 1;
    // Ends as the number 1 inside 12 nested lists. The property map and the message around it add
    // further levels, which is why whole messages are checked below and not this value alone.
    for (int i = 0; i < 12; ++i) deep = ValueList{deep};
    Connect(1);
    server.HandleMessage(1, CreateRoomRequest{"room", {}, {{"r", std::string(3900, 'r')}}, "", {{"d", deep}}},
                         now);
    ASSERT_EQ(ReceivedOf<RoomJoinedEvent>(1).size(), 1u);
    // The 31 joiners bring 31 x 3,900 = 120,900 bytes of properties, on top of the room's own
    // 3,900.
    for (PeerId peer = 2; peer <= 32; ++peer) {
        Connect(peer);
        server.HandleMessage(peer, JoinRoomRequest{"room", "", {{"p", std::string(3900, 'p')}}, 0}, now);
    }
    for (Delivery& delivery : server.TakeDeliveries()) {
        std::string error;
        // Encoding alone would prove little, because the decoder applies its own checks; each
        // message has to pass through both.
        const Packet packet = EncodeServerMessage(delivery.message);
        EXPECT_TRUE(DecodeServerMessage(packet, error)) << error << " (" << packet.size() << " bytes)";
    }
    // Guards the loop above: had joins been refused, it would have seen only small failure
    // messages and passed without testing a full room.
    EXPECT_EQ(server.FindRoom("room")->ActivePlayerCount(), 32);
}

TEST_F(RoomServerTest, ASessionBackOnANewConnectionReplacesTheStaleOne) {
    Connect(1);
    server.HandleMessage(1, CreateRoomRequest{"room", {}, {}, "Ann", {}}, now);
    Connect(2);
    server.HandleMessage(2, JoinRoomRequest{"room", "Bob", {}, 0}, now);
    // The token comes with the join and is what lets a later connection claim the same player.
    const std::uint64_t token = ReceivedOf<RoomJoinedEvent>(2).at(0).rejoinToken;
    // Stores a call in the room under the old connection, so that there is something to drop when
    // the player returns.
    server.HandleMessage(2, RpcRequest{7, "SpawnOnNetwork", RpcTarget::OthersBuffered, {2001}}, now);
    // Empties peer 1's inbox, so that the leave counted below can only come from the replacement.
    Received(1);

    // The old connection has not timed out yet when the player is back.
    Connect(3);
    server.HandleMessage(3, JoinRoomRequest{"room", "Bob", {}, token}, now);
    const auto joined = ReceivedOf<RoomJoinedEvent>(3);
    ASSERT_EQ(joined.size(), 1u);
    // The third connection gets actor number 2 back; without the token's match it would have been
    // a new player.
    EXPECT_EQ(joined[0].actorNumber, 2);
    const auto disconnects = server.TakeDisconnects();
    // The core closes nothing itself: it lists peer 2 for the transport to disconnect.
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0].peer, 2u);
    EXPECT_EQ(disconnects[0].cause, DisconnectCause::ReplacedBySession);
    EXPECT_TRUE(joined[0].players.size() == 2 && server.FindRoom("room")->BufferedCalls().empty())
        << "the old connection's body is not replayed";
    // This event was queued before peer 3's messages were read, and has waited in peer 1's inbox
    // since then.
    const auto left = ReceivedOf<PlayerLeftEvent>(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].isInactive);
    // The stale connection closing later takes nothing with it.
    server.DisconnectPeer(2, DisconnectCause::ConnectionLost, now);
    // Ann and the returned Bob make 2. If peer 2 still stood for Bob, its late disconnect would
    // bring this down to 1.
    EXPECT_EQ(server.FindRoom("room")->ActivePlayerCount(), 2);
}

TEST_F(RoomServerTest, APeerThatFloodsOrKeepsSendingGarbageIsDisconnected) {
    Connect(1);
    Connect(2);
    // All these packets, and the messages of the next loop, carry the same time, so no allowance
    // can refill between them.
    for (int i = 0; i < 20; ++i) server.HandlePacket(1, std::vector<std::uint8_t>{0xc1}, now);
    for (int i = 0; i < 1000; ++i) server.HandleMessage(2, JoinLobbyRequest{}, now);
    const auto disconnects = server.TakeDisconnects();
    // One entry per peer, although peer 2 sent 1,000 messages: whatever arrives after the decision
    // must not add another.
    ASSERT_EQ(disconnects.size(), 2u);
    EXPECT_EQ(disconnects[0].cause, DisconnectCause::MalformedTraffic);
    EXPECT_EQ(disconnects[1].cause, DisconnectCause::Flooding);
    EXPECT_EQ(server.Stats().packetsMalformed, 20u);
    EXPECT_EQ(server.Stats().peersKicked, 2u);

    // Within the packet rate but not the byte rate: 7 KB calls at 109 a second.
    Connect(4);
    // Makes 50 x 7,000 = 350,000 bytes within 49/109, or about 0.45 seconds. Peer 4 is in no room,
    // so the byte rate counts even for calls that have nobody to reach.
    for (int i = 0; i < 50; ++i) {
        server.HandleMessage(4, RpcRequest{4001, "Flood", RpcTarget::Others, {ByteArray(7000, 1)}},
                             now + i / 109.0);
    }
    const auto flooded = server.TakeDisconnects();
    ASSERT_EQ(flooded.size(), 1u);
    EXPECT_EQ(flooded[0].cause, DisconnectCause::Flooding);

    // A connection that never asks for a session gives its seat back.
    server.ConnectPeer(3, now);
    // The checks at 4 and 6 seconds bracket the time allowed for the handshake, so changing that
    // setting beyond either value breaks this test. The peers already cut off above must not be
    // listed again.
    server.Update(now + 4);
    EXPECT_TRUE(server.TakeDisconnects().empty());
    server.Update(now + 6);
    const auto idle = server.TakeDisconnects();
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].peer, 3u);
    EXPECT_EQ(idle[0].cause, DisconnectCause::HandshakeTimedOut);
}

TEST_F(RoomServerTest, BufferedCallsStayWithinTheRoomsBudgetWhateverThePlayersSend) {
    // 20 players each try to store 2,000 calls of 8,000 bytes, within the packet rate.
    constexpr int kPlayers = 20;
    // Peer 1 has to come first, because it creates the room the others join. Joining in order also
    // makes peer numbers and actor numbers agree, which the view numbers below follow: peer 7
    // sends for 7001.
    for (PeerId peer = 1; peer <= kPlayers; ++peer) {
        Connect(peer);
        if (peer == 1) {
            server.HandleMessage(peer, CreateRoomRequest{"room", {}, {}, "", {}}, now);
        } else {
            server.HandleMessage(peer, JoinRoomRequest{"room", "", {}, 0}, now);
        }
    }
    // Clears the messages of the joins, so the counting starts with the calls.
    server.TakeDeliveries();
    std::size_t refusals = 0;
    for (int call = 0; call < 2000; ++call) {
        // Two calls a second for each player, with 16,000 bytes of arguments.
        now += 0.5;  // stays inside both rate limits
        for (PeerId peer = 1; peer <= kPlayers; ++peer) {
            server.HandleMessage(peer,
                                 RpcRequest{static_cast<std::int32_t>(peer) * 1000 + 1,
                                            "Big",
                                            RpcTarget::OthersBuffered,
                                            {ByteArray(8000, 1)}},
                                 now);
        }
        // Emptied every round, since the relayed calls would otherwise pile up to 2,000 x 20 x
        // 8,000 bytes, or 320 MB.
        for (Delivery& delivery : server.TakeDeliveries()) {
            if (std::holds_alternative<RemoteCallRefusedEvent>(delivery.message)) ++refusals;
        }
    }
    const RoomServerSettings defaults;
    const Room& room = *server.FindRoom("room");
    EXPECT_LE(room.BufferedTotal().bytes, defaults.maxBufferedBytesPerRoom);
    EXPECT_LE(room.BufferedTotal().calls, defaults.maxBufferedCallsPerRoom);
    // Of the 40,000 calls sent, no more than the room's call limit can be stored, so at least the
    // rest must be refused. The byte budget can only raise that number.
    EXPECT_GE(refusals, 2000u * kPlayers - defaults.maxBufferedCallsPerRoom) << "each refused to its sender";

    // A late joiner is handed the stored calls: no more than the budget.
    Connect(99);
    server.HandleMessage(99, JoinRoomRequest{"room", "", {}, 0}, now);
    std::size_t replayedBytes = 0;
    for (Delivery& delivery : server.TakeDeliveries()) {
        // Skips what goes to the players already in the room, such as news of the join.
        if (std::find(delivery.peers.begin(), delivery.peers.end(), 99u) == delivery.peers.end()) continue;
        if (std::holds_alternative<RpcEvent>(delivery.message))
            replayedBytes += EncodeServerMessage(delivery.message).size();
    }
    // The encoded events are somewhat larger than what the budget counts, so each stored call is
    // allowed 16 bytes more.
    EXPECT_LE(replayedBytes, defaults.maxBufferedBytesPerRoom + defaults.maxBufferedCallsPerRoom * 16);
}

TEST_F(RoomServerTest, TheGamesOwnBufferedCallsStayFarBelowTheBudgets) {
    // What a full friend room of 10 stores: each player's spawn and a dozen team picks, the
    // creator's start call and the finish call; user ids and names at their longest.
    const std::string id(32, 'i');
    const std::string name(24, 'n');
    const ValueList spawn = {Vector3{0, -1000, 0},
                             Quaternion{0, 0, 0, 1},
                             1001,
                             id,
                             name,
                             "1105,1207,1309,1402,2103,2201",
                             1,
                             3105,
                             250};
    const ValueList team = {1, id, name, 2};
    Connect(1);
    server.HandleMessage(1, CreateRoomRequest{"friends", {}, {}, "", {}}, now);
    for (PeerId peer = 2; peer <= 10; ++peer) {
        Connect(peer);
        server.HandleMessage(peer, JoinRoomRequest{"friends", "", {}, 0}, now);
    }
    for (PeerId peer = 1; peer <= 10; ++peer) {
        const std::int32_t view = static_cast<std::int32_t>(peer) * 1000 + 1;
        server.HandleMessage(peer, RpcRequest{view, "SpawnOnNetwork", RpcTarget::OthersBuffered, spawn}, now);
        for (int pick = 0; pick < 12; ++pick) {
            // Spreads the twelve picks over 1.1 seconds, so that the packet rate plays no part in
            // the result.
            server.HandleMessage(peer, RpcRequest{view, "JoinTeamOnNetwork", RpcTarget::OthersBuffered, team},
                                 now + 0.1 * pick);
        }
    }
    server.HandleMessage(1, RpcRequest{1001, "StartBattleFriendDrovik", RpcTarget::OthersBuffered, {1}}, now);
    server.HandleMessage(1, RpcRequest{1001, "FinishGameFriendDrovik", RpcTarget::AllBuffered, {}}, now);
    for (Delivery& delivery : server.TakeDeliveries()) {
        EXPECT_FALSE(std::holds_alternative<RemoteCallRefusedEvent>(delivery.message));
    }
    const RoomServerSettings defaults;
    const Room& room = *server.FindRoom("friends");
    // Ten players with 1 spawn and 12 picks each make 130, and the start and finish calls bring it
    // to 132. The finish call shows that AllBuffered is stored like OthersBuffered.
    EXPECT_EQ(room.BufferedTotal().calls, 132u);
    EXPECT_LT(room.BufferedTotal().bytes * 4, defaults.maxBufferedBytesPerRoom) << room.BufferedTotal().bytes;
    EXPECT_LT(room.BufferedOf(1).bytes * 4, defaults.maxBufferedBytesPerPlayer) << room.BufferedOf(1).bytes;
    // Player 1 stores the most, 13 + 2 = 15 calls, so the limit per player must be at least 30.
    EXPECT_LE(room.BufferedOf(1).calls * 2, defaults.maxBufferedCallsPerPlayer);
}

TEST(RoomLoopsDirectoryTest, LoopsShareNamesListsAndRandomJoinsAndSendPlayersToTheRoomsLoop) {
    auto directory = std::make_shared<RoomDirectory>(2);
    // The ports tell the loops apart: a redirect to 7001 means the second loop.
    directory->SetAddress(0, {"127.0.0.1", 7000});
    directory->SetAddress(1, {"127.0.0.1", 7001});
    std::vector<std::unique_ptr<RoomServer>> loops;
    for (int loop = 0; loop < 2; ++loop) {
        RoomServerSettings settings;
        settings.loop = loop;
        settings.directory = directory;
        loops.push_back(std::make_unique<RoomServer>(settings));
    }
    RoomServer& lobby = *loops[0];
    RoomServer& other = *loops[1];
    // The peer must be new to the given server, as it is connected here. Peer numbers belong to
    // one server, so peer 2 can appear on both, like a player following a redirect.
    const auto answer = [](RoomServer& server, PeerId peer, const ClientMessage& message, double now = 0) {
        server.ConnectPeer(peer, now);
        server.HandleMessage(peer, ConnectRequest{"squadfall", "1.0"}, now);
        server.HandleMessage(peer, message, now);
        std::vector<ServerMessage> received;
        for (Delivery& delivery : server.TakeDeliveries()) {
            if (std::find(delivery.peers.begin(), delivery.peers.end(), peer) != delivery.peers.end())
                received.push_back(delivery.message);
        }
        // There is at least the answer to the ConnectRequest, so back() has an element even if the
        // message itself draws no reply.
        return received.back();
    };
    const CreateRoomRequest first{"first", {}, {{"M", "Map_08"}}, "", {}};
    const CreateRoomRequest second{"second", {}, {{"M", "Map_04"}}, "", {}};
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(answer(lobby, 1, first)));
    // The emptier loop gets the next room; the name is held for it meanwhile.
    const auto redirect = std::get<RoomRedirectEvent>(answer(lobby, 2, second));
    EXPECT_EQ(redirect.port, 7001);
    EXPECT_EQ(redirect.operation, RoomOperation::CreateRoom);
    EXPECT_EQ(std::get<OperationFailedEvent>(answer(lobby, 3, second)).code, RoomErrorCode::NameTaken);
    EXPECT_EQ(std::get<OperationFailedEvent>(answer(other, 3, first)).code, RoomErrorCode::NameTaken);
    // Arriving at its loop, the creation stays there even if the loops' counts moved meanwhile.
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(
        answer(other, 11, CreateRoomRequest{"filler", {}, {}, "", {}})));
    // The lobby refused this very request as taken; the loop the name is held for must accept it.
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(answer(other, 2, second)));

    const auto byName = std::get<RoomRedirectEvent>(answer(lobby, 4, JoinRoomRequest{"second", "", {}, 0}));
    EXPECT_EQ(byName.port, 7001);
    // The lobby's own room has Map_08 and does not match, so the search has to go on to the other
    // loop.
    const auto random =
        std::get<RoomRedirectEvent>(answer(lobby, 5, JoinRandomRoomRequest{{{"M", "Map_04"}}, 0, "", {}}));
    EXPECT_EQ(random.name, "second");
    EXPECT_EQ(random.operation, RoomOperation::JoinRandomRoom);
    const auto list = std::get<RoomListEvent>(answer(other, 6, JoinLobbyRequest{}));
    // These are first from the lobby, and filler and second from the loop that was asked.
    ASSERT_EQ(list.rooms.size(), 3u);
    EXPECT_EQ(list.rooms[0].name, "first") << "oldest first, across loops";

    // A creation that never arrives at its loop lets the name go.
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(
        answer(lobby, 7, CreateRoomRequest{"third", {}, {}, "", {}})));
    // Each loop has two rooms by now, and on a tie the loop that was asked keeps the new one.
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(
        answer(lobby, 12, CreateRoomRequest{"fourth", {}, {}, "", {}})));
    // The lobby is ahead by 3 rooms to 2, so this creation is sent away. No peer ever takes it to
    // the other loop.
    EXPECT_TRUE(std::holds_alternative<RoomRedirectEvent>(
        answer(lobby, 10, CreateRoomRequest{"lost", {}, {}, "", {}})));
    // Five seconds on, the name is still held, so reservationSeconds has to stay above 5 for this
    // to pass.
    EXPECT_EQ(
        std::get<OperationFailedEvent>(answer(lobby, 8, CreateRoomRequest{"lost", {}, {}, "", {}}, 5)).code,
        RoomErrorCode::NameTaken);
    // One second past the reservation the name is free again. The lobby still has more rooms, so
    // the answer may be another redirect, and the test only rules out a failure.
    EXPECT_FALSE(std::holds_alternative<OperationFailedEvent>(
        answer(lobby, 9, CreateRoomRequest{"lost", {}, {}, "", {}}, RoomDirectory::reservationSeconds + 1)));
}

}  // namespace
}  // namespace sf
