// The room service client against an in-process server: several clients on one main
// thread, every step run to completion, so each report and its order is exact.
#include <gtest/gtest.h>

#include "RoomTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/room/InProcessRoomClient.h"
#include "platform/room/RoomServiceTicker.h"

namespace sf {
namespace {

using test::CallLog;
using test::RecordingListener;
using test::TestMainThread;

// The view each player registers its CallLog under, and the target of most calls below.
constexpr std::int32_t kSceneView = 7;

// Requests, answers and handlers all run on the test's thread. A test makes a request, lets RunAll
// work through everything posted until nothing is left, and then checks; until that call, reports
// wait in the queue. This is why whole lists of lines can be compared exactly.
class InProcessRoomTest : public ::testing::Test {
protected:
    struct Player {
        std::unique_ptr<InProcessRoomClient> client;
        RecordingListener listener;
        CallLog calls;
    };

    Player& AddPlayer() {
        auto player = std::make_unique<Player>();
        player->client = std::make_unique<InProcessRoomClient>(hub, main.Poster());
        player->client->AddListener(&player->listener);
        // Registered before the player connects, because stored calls are replayed on joining and
        // need a handler by then.
        player->client->RegisterView(kSceneView, player->calls.Handlers());
        // Kept by pointer, so the listener address held by the client and the references held by
        // the tests survive growth of the vector.
        players.push_back(std::move(player));
        return *players.back();
    }

    Player& AddPlayerInLobby() {
        Player& player = AddPlayer();
        EXPECT_TRUE(player.client->Connect("1.0", true));
        main.RunAll();
        EXPECT_EQ(player.client->State(), RoomClientState::InLobby);
        return player;
    }

    // The 10 is the room size that a random join must ask for, the 20 is the number of state
    // updates a second, and "M" and "B" are the properties a random join can match on.
    static RoomOptions MatchOptions() { return RoomOptions{true, true, 10, 20, {"M", "B"}}; }

    // The creator becomes actor 1 and master. Later players are numbered in the order they join,
    // which is why the tests can write numbers such as "from 2" outright.
    Player& AddPlayerInNewRoom(const std::string& name,
                               const ValueMap& properties = {{"M", "Map_08"}, {"B", 1}}) {
        Player& player = AddPlayerInLobby();
        EXPECT_TRUE(player.client->CreateRoom(name, MatchOptions(), properties));
        main.RunAll();
        EXPECT_TRUE(player.client->IsInRoom());
        return player;
    }

    Player& AddPlayerInRoom(const std::string& name) {
        Player& player = AddPlayerInLobby();
        EXPECT_TRUE(player.client->JoinRoom(name));
        main.RunAll();
        EXPECT_TRUE(player.client->IsInRoom());
        return player;
    }

    // The main thread and the hub come before the players, so the clients are destroyed while both
    // still exist.
    TestMainThread main;
    InProcessRoomHub hub;
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(InProcessRoomTest, ConnectReportsTheLobbyAndRefusesAnotherVersion) {
    Player& current = AddPlayerInLobby();
    EXPECT_EQ(current.listener.lines, (std::vector<std::string>{"connected", "lobby"}));

    Player& old = AddPlayer();
    // Connect returns true because the request was taken; the refusal comes later, as a report.
    ASSERT_TRUE(old.client->Connect("0.9", true));
    main.RunAll();
    // The mismatch is the only line: a refused client never sees "connected" or "lobby" first.
    EXPECT_EQ(old.listener.lines, (std::vector<std::string>{"disconnected: game version mismatch"}));
    EXPECT_EQ(old.client->State(), RoomClientState::Disconnected);
}

TEST_F(InProcessRoomTest, RandomJoinFindsTheMatchingOpenRoomOrFailsClearly) {
    Player& creator = AddPlayerInNewRoom("00000042");
    EXPECT_EQ(creator.listener.lines, (std::vector<std::string>{"connected", "lobby", "created", "joined"}));
    EXPECT_TRUE(creator.client->IsMasterClient());

    Player& otherMap = AddPlayerInLobby();
    // Differs from the room in the map alone; the mode matches.
    otherMap.client->JoinRandomRoom({{"M", "Map_04"}, {"B", 1}}, 10);
    main.RunAll();
    EXPECT_TRUE(otherMap.listener.Has("random failed: no matching room"));
    // A failed search leaves the client in the lobby, from where it can try again or create a
    // room.
    EXPECT_EQ(otherMap.client->State(), RoomClientState::InLobby);

    Player& otherSize = AddPlayerInLobby();
    // Both properties match this time and only the size differs, 8 against the room's 10.
    otherSize.client->JoinRandomRoom({{"M", "Map_08"}, {"B", 1}}, 8);
    main.RunAll();
    EXPECT_TRUE(otherSize.listener.Has("random failed: no matching room"));

    // Any map of the mode, then the exact map: both land in the one room.
    for (const ValueMap& expected : {ValueMap{{"B", 1}}, ValueMap{{"M", "Map_08"}, {"B", 1}}}) {
        Player& joiner = AddPlayerInLobby();
        joiner.client->JoinRandomRoom(expected, 10);
        main.RunAll();
        ASSERT_TRUE(joiner.client->IsInRoom());
        EXPECT_EQ(joiner.client->CurrentRoom()->name, "00000042");
        EXPECT_EQ(joiner.client->CurrentRoom()->Property("M"), Value("Map_08"));
        EXPECT_FALSE(joiner.client->IsMasterClient());
    }
    // The creator and the two joiners make three, counted on the creator's own copy of the room,
    // so it heard of both arrivals.
    EXPECT_EQ(creator.client->CurrentRoom()->ActivePlayerCount(), 3);

    // A closed room is not offered.
    creator.client->SetRoomOpen(false, true);
    main.RunAll();
    Player& late = AddPlayerInLobby();
    // The same search succeeded in the loop above, so the closed room is the only reason for it to
    // fail now.
    late.client->JoinRandomRoom({{"B", 1}}, 10);
    main.RunAll();
    EXPECT_TRUE(late.listener.Has("random failed: no matching room"));
}

TEST_F(InProcessRoomTest, TwoClientsRacingForOneFriendKeyEndInOneRoom) {
    Player& first = AddPlayerInLobby();
    Player& second = AddPlayerInLobby();
    // Both ask before either answer is handled.
    first.client->CreateRoom("483920", MatchOptions(), {{"M", "Map_11"}, {"B", 3}});
    // Requests reach the in-process server in the order they were made, so here the first always
    // wins, unlike over a network.
    second.client->CreateRoom("483920", MatchOptions(), {{"M", "Map_16"}, {"B", 3}});
    main.RunAll();
    EXPECT_TRUE(first.listener.Has("created"));
    EXPECT_TRUE(second.listener.Has("create failed: room name taken"));
    // Losing the name costs nothing else: the client is still in the lobby and can join by the
    // same key at once.
    EXPECT_EQ(second.client->State(), RoomClientState::InLobby);

    second.client->JoinRoom("483920");
    main.RunAll();
    ASSERT_TRUE(second.client->IsInRoom());
    // Map_11 is the winner's map. The loser had asked for Map_16, so its own properties were not
    // applied.
    EXPECT_EQ(second.client->CurrentRoom()->Property("M"), Value("Map_11"));
    // The refused create must not leave a second, empty room behind.
    EXPECT_EQ(hub.server().Stats().roomsOpen, 1u);

    Player& wrongKey = AddPlayerInLobby();
    wrongKey.client->JoinRoom("111111");
    main.RunAll();
    EXPECT_TRUE(wrongKey.listener.Has("join failed: room not found"));
    EXPECT_FALSE(wrongKey.client->IsInRoom());
}

TEST_F(InProcessRoomTest, BufferedCallsReachLateJoinersInOrderAndVanishAfterRemoval) {
    Player& host = AddPlayerInNewRoom("room");
    Player& guest = AddPlayerInRoom("room");
    // The first argument is a view id of actor 1, 1000 + 1, and is passed on as plain data.
    host.client->SendRemoteCall(kSceneView, "SpawnOnNetwork", ReceiverGroup::OthersBuffered,
                                {1000 + 1, "host"});
    guest.client->SendRemoteCall(kSceneView, "JoinTeamOnNetwork", ReceiverGroup::OthersBuffered,
                                 {2, "guest"});
    // Others reaches the guest now but is not stored, so no later joiner sees this message.
    host.client->SendRemoteCall(kSceneView, "SendChatMessage", ReceiverGroup::Others, {"hi"});
    host.client->SendRemoteCall(kSceneView, "FinishGameFriendDrovik", ReceiverGroup::AllBuffered, {});
    main.RunAll();
    // All runs on the sender at once; Others never does.
    EXPECT_EQ(host.calls.calls, (std::vector<std::string>{"FinishGameFriendDrovik[] from 1",
                                                          "JoinTeamOnNetwork[2, \"guest\"] from 2"}));
    // The spawn, the chat message and the finish. The guest's own call is missing because
    // OthersBuffered leaves out its sender.
    EXPECT_EQ(guest.calls.calls.size(), 3u);

    Player& late = AddPlayerInRoom("room");
    // Three of the four calls were stored. They are replayed in the order they were sent, each
    // with its original sender.
    EXPECT_EQ(late.calls.calls, (std::vector<std::string>{"SpawnOnNetwork[1001, \"host\"] from 1",
                                                          "JoinTeamOnNetwork[2, \"guest\"] from 2",
                                                          "FinishGameFriendDrovik[] from 1"}));

    // Removes the host's two stored calls, the spawn and the finish, and leaves the guest's one
    // alone.
    host.client->RemoveOwnBufferedCalls();
    main.RunAll();
    Player& afterRemoval = AddPlayerInRoom("room");
    EXPECT_EQ(afterRemoval.calls.calls, (std::vector<std::string>{"JoinTeamOnNetwork[2, \"guest\"] from 2"}));

    // A player who leaves takes its buffered calls along.
    guest.client->LeaveRoom();
    main.RunAll();
    EXPECT_TRUE(guest.listener.Has("left"));
    Player& last = AddPlayerInRoom("room");
    // The guest's call was the last one stored, so nothing is left to replay.
    EXPECT_TRUE(last.calls.calls.empty());
}

TEST_F(InProcessRoomTest, AViewMayUnregisterItselfFromItsOwnCall) {
    constexpr std::int32_t kBodyView = 1001;
    Player& host = AddPlayerInNewRoom("room");
    Player& guest = AddPlayerInRoom("room");
    std::vector<std::string> seen;
    // The handler owns state it still uses after its view is gone, as a dying body does.
    auto deaths = std::make_shared<std::string>("DestroyOnNetwork");
    // The client is captured as a raw pointer and the text as a shared one, so the handler shares
    // ownership of the text.
    guest.client->RegisterView(kBodyView,
                               {[client = guest.client.get(), deaths, &seen](const RoomCall& call) {
                                    // Unregisters first and uses the captures afterwards. This
                                    // works only if the client keeps the running handler alive
                                    // until it returns, even though its view is gone.
                                    client->UnregisterView(kBodyView);
                                    seen.push_back(*deaths + ":" + call.name);
                                },
                                {},
                                {}});
    // From here on the handler is the text's only owner. If unregistering destroyed the handler in
    // the middle of its call, the text would go with it and the next line of the handler would
    // read freed memory.
    deaths.reset();
    host.client->SendRemoteCall(kBodyView, "DestroyOnNetwork", ReceiverGroup::Others, {});
    // Sent while the view still exists on the guest but handled after the first call has removed
    // it, so it finds no handler and is dropped without an error: one entry, not two.
    host.client->SendRemoteCall(kBodyView, "DestroyOnNetwork", ReceiverGroup::Others, {});
    main.RunAll();
    EXPECT_EQ(seen, (std::vector<std::string>{"DestroyOnNetwork:DestroyOnNetwork"}));
}

TEST_F(InProcessRoomTest, MasterMovesToTheLowestActorLeftWithAReportToEveryone) {
    Player& first = AddPlayerInNewRoom("room");
    Player& second = AddPlayerInRoom("room");
    Player& third = AddPlayerInRoom("room");
    EXPECT_EQ(third.client->LocalActorNumber(), 3);

    first.client->LeaveRoom();
    main.RunAll();
    for (Player* player : {&second, &third}) {
        const std::vector<std::string>& lines = player->listener.lines;
        // Takes the last two lines only, since the two players have different histories before
        // this. Their order counts: the departure is reported before the new master.
        const std::vector<std::string> tail(lines.end() - 2, lines.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"gone 1", "master 2"}));
    }
    EXPECT_TRUE(second.client->IsMasterClient());

    // Unlike a departure, a lost connection keeps the slot for a rejoin, but the master role must
    // still move on, or the room would be led by someone who is absent.
    second.client->SimulateConnectionLoss();
    main.RunAll();
    EXPECT_EQ(third.listener.lines.back(), "master 3");
    EXPECT_TRUE(third.client->IsMasterClient());
}

TEST_F(InProcessRoomTest, PausedDeliveryHoldsRoomTrafficAndResumeLosesNothing) {
    Player& host = AddPlayerInNewRoom("room");
    Player& guest = AddPlayerInRoom("room");
    // Pausing holds back what the guest is told; the server goes on sending.
    guest.client->PauseDelivery();
    for (int i = 1; i <= 5; ++i) host.client->SendRemoteCall(kSceneView, "Call", ReceiverGroup::Others, {i});
    host.client->SetRoomProperties({{"T", 120}});
    host.client->SetLocalPlayerProperties({{"k", 1}});
    main.RunAll();
    EXPECT_TRUE(guest.calls.calls.empty());
    // Five calls, one change of room properties and one of player properties make seven. Property
    // changes are held in the same queue, so their order relative to the calls is kept.
    EXPECT_EQ(guest.client->heldMessageCount(), 7u);
    // The guest's copy of the room is held back too. It may not run ahead of the reports the guest
    // has yet to see.
    EXPECT_FALSE(guest.client->CurrentRoom()->properties.contains("T"));

    // A handler that pauses again stops the flow right after itself.
    RoomViewHandlers pausing = guest.calls.Handlers();
    // The original handler is copied into the capture before the new one replaces it; calling
    // pausing.onCall from inside would make the handler call itself.
    pausing.onCall = [&, record = pausing.onCall](const RoomCall& call) {
        record(call);
        // Pauses from within delivery: calls 1 to 3 get through, while 4, 5 and both property
        // changes stay held.
        if (call.args[0] == Value(3)) guest.client->PauseDelivery();
    };
    // Registering the id again replaces the handlers, and the calls already held go to the new
    // ones.
    guest.client->RegisterView(kSceneView, pausing);

    guest.client->ResumeDelivery();
    EXPECT_TRUE(guest.calls.calls.empty()) << "held traffic starts on the next main-thread turn";
    main.RunAll();
    EXPECT_EQ(guest.calls.calls.size(), 3u);
    // Goes on with call 4, with nothing repeated and nothing skipped. The handler pauses only on
    // 3, so this time the queue empties.
    guest.client->ResumeDelivery();
    main.RunAll();
    EXPECT_EQ(guest.calls.calls,
              (std::vector<std::string>{"Call[1] from 1", "Call[2] from 1", "Call[3] from 1",
                                        "Call[4] from 1", "Call[5] from 1"}));
    EXPECT_EQ(guest.client->CurrentRoom()->Property("T"), Value(120));
    EXPECT_EQ(guest.client->FindPlayer(1)->Property("k"), Value(1));
    // Both reports arrive once and in the order sent, the room's change before the player's.
    const std::vector<std::string> tail(guest.listener.lines.end() - 2, guest.listener.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"room properties {T: 120}", "player 1 properties {k: 1}"}));
}

TEST_F(InProcessRoomTest, DroppedClientIsReportedAndRejoinsItsOwnSlot) {
    Player& host = AddPlayerInNewRoom("room");
    Player& guest = AddPlayerInRoom("room");
    guest.client->SetLocalPlayerProperties({{"k", 4}});
    // A stored call made before the drop, to see further down whether it outlives its sender's
    // connection.
    guest.client->SendRemoteCall(kSceneView, "SpawnOnNetwork", ReceiverGroup::OthersBuffered, {2001});
    main.RunAll();

    guest.client->SimulateConnectionLoss();
    main.RunAll();
    EXPECT_EQ(guest.listener.lines.back(), "disconnected: connection lost");
    EXPECT_EQ(guest.client->State(), RoomClientState::Disconnected);
    EXPECT_EQ(host.listener.lines.back(), "dropped 2");
    // The host keeps the dropped player in its list, marked inactive, instead of removing it. That
    // entry is what the guest returns to.
    EXPECT_TRUE(host.client->FindPlayer(2)->isInactive);

    // The drop ended the session, so the guest has to reach the lobby again before it can join.
    guest.client->Connect("1.0", true);
    main.RunAll();
    guest.client->JoinRoom("room");
    main.RunAll();
    ASSERT_TRUE(guest.client->IsInRoom());
    EXPECT_EQ(guest.client->LocalActorNumber(), 2);
    // The properties set before the drop come back with the slot; the guest does not set them
    // again.
    EXPECT_EQ(guest.client->LocalPlayerProperties().at("k"), Value(4));
    EXPECT_EQ(host.listener.lines.back(), "entered 2");
    // The rejoin clears the mark on the same entry, so the host does not end up with two players
    // for one person.
    EXPECT_FALSE(host.client->FindPlayer(2)->isInactive);

    // The dropped player's old spawn was cleared, so nobody sees a stale body.
    Player& late = AddPlayerInRoom("room");
    EXPECT_TRUE(late.calls.calls.empty());

    // A slot nobody comes back for is freed after the player time-to-live.
    late.client->SimulateConnectionLoss();
    // The drop is processed before the clock moves, so the slot's waiting time is counted from
    // before the jump.
    main.RunAll();
    // The hub's clock is moved by hand, so the time-to-live passes without any real waiting.
    hub.AdvanceTime(61);
    main.RunAll();
    // The late player had number 3 because the returning guest took 2 again. Now the slot is given
    // up for good and the host's list no longer has it.
    EXPECT_EQ(host.listener.lines.back(), "gone 3");
    EXPECT_EQ(host.client->FindPlayer(3), nullptr);
}

TEST_F(InProcessRoomTest, ALongSessionWithoutTimeMovingIsNotTakenForAFlood) {
    Player& host = AddPlayerInNewRoom("room");
    Player& guest = AddPlayerInRoom("room");
    // All 2000 calls are sent with the hub's clock standing still, so to a limit on calls per
    // second they would look like one burst.
    for (int i = 0; i < 2000; ++i)
        host.client->SendRemoteCall(kSceneView, "Step", ReceiverGroup::Others, {i});
    main.RunAll();
    EXPECT_EQ(guest.calls.calls.size(), 2000u);
    // The sender must still be in the room, and not have been thrown out for sending too much.
    EXPECT_TRUE(host.client->IsInRoom());
}

TEST_F(InProcessRoomTest, StateStreamsReachOtherPlayersAtTheRoomSendRate) {
    Player& host = AddPlayerInNewRoom("room");
    Player& guest = AddPlayerInRoom("room");
    const std::int32_t viewId = host.client->AllocateViewId();
    EXPECT_EQ(viewId, 1001);
    int writes = 0;
    // The host supplies only the writer, the middle handler. It counts how often it is asked,
    // which tells a skipped tick from a sent one.
    host.client->RegisterView(viewId, {nullptr,
                                       [&](ValueList& values) {
                                           ++writes;
                                           values = {1, 3, Vector2{0.5f, 1}, 87};
                                       },
                                       nullptr});
    std::vector<std::string> received;
    guest.client->RegisterView(
        viewId, {nullptr, nullptr, [&](const ValueList& values, std::int32_t sender) {
                     received.push_back(Value(values).Describe() + " from " + std::to_string(sender));
                 }});
    // 20 updates a second: ticks 10 ms apart send one, 50 ms later the next.
    for (const double now : {0.0, 0.01, 0.02, 0.05}) host.client->Tick(now);
    main.RunAll();
    // The writer ran at 0 and at 0.05 only. On the ticks at 0.01 and 0.02 it was not even asked
    // for its values.
    EXPECT_EQ(writes, 2);
    // The parentheses build two copies of the text. The values had not changed between the two
    // sends, and the second update is delivered all the same.
    EXPECT_EQ(received, (std::vector<std::string>(2, "[1, 3, (0.5, 1), 87] from 1")));

    // The engine's ticker drives the registered service once a frame.
    Engine engine;
    // Makes the client the current RoomService while this scope lasts; the ticker is given no
    // client of its own.
    const ScopedService<RoomService> registered(host.client.get());
    engine.CreateGameObject("RoomService").AddComponent<RoomServiceTicker>();
    // Fifty frames of 0.01 seconds. No Tick is called by hand here, so any further write has to
    // come from the ticker.
    engine.RunFor(0.5f, 0.01f);
    EXPECT_GT(writes, 2);
}

}  // namespace
}  // namespace sf
