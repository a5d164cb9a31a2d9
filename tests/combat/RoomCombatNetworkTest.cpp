// The combatants' network on the real room service client, against a room
// server in this process: view ownership, calls to All running locally, and
// the owner check of a remote body fed by stamped senders.
#include <gtest/gtest.h>

#include <memory>

#include "CombatScene.h"
#include "combat/PeerFaults.h"
#include "combat/RoomCombatNetwork.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/room/InProcessRoomClient.h"

namespace sf::test {
namespace {

class RoomCombatNetworkTest : public ::testing::Test {
protected:
    RoomCombatNetworkTest() { PeerFaults::Shared().Clear(); }

    std::unique_ptr<InProcessRoomClient> Join(bool isCreator) {
        auto client = std::make_unique<InProcessRoomClient>(
            hub, [this](std::function<void()> work) { queue.Post(std::move(work)); });
        EXPECT_TRUE(client->Connect("1.0", true));
        RunAll();
        const RoomOptions options{true, true, 10, 20, {"M", "B"}};
        EXPECT_TRUE(isCreator ? client->CreateRoom("00000042", options, {{"M", "Map_08"}, {"B", 1}})
                              : client->JoinRoom("00000042"));
        RunAll();
        EXPECT_TRUE(client->IsInRoom());
        return client;
    }
    void RunAll() {
        for (int round = 0; round < 100 && queue.pendingCount() > 0; ++round) queue.RunPending();
    }

    MainThreadQueue queue;
    InProcessRoomHub hub;
};

TEST_F(RoomCombatNetworkTest, OwnersReportsReachTheRemoteBodyAndForgedOnesDoNot) {
    const auto host = Join(true);
    const auto guest = Join(false);
    const auto stranger = Join(false);
    RoomCombatNetwork hostNetwork(*host);
    RoomCombatNetwork guestNetwork(*guest);
    RoomCombatNetwork strangerNetwork(*stranger);
    const std::int32_t hostView = host->AllocateViewId();
    const std::int32_t guestView = guest->AllocateViewId();
    EXPECT_TRUE(hostNetwork.IsMine(hostView));
    EXPECT_FALSE(guestNetwork.IsMine(hostView));

    // The guest's device shows the host's player; the guest's own player is guestView.
    CombatScene guestDevice;
    ScopedService<CombatNetwork> guestService(&guestNetwork);
    guestDevice.match.localPlayerId = guestView;
    TPSPlayerController& hostBody = guestDevice.AddRemoteBody(hostView, {0, 0, 10}, 100);

    // A hit to All runs on the sender's own view at once and reaches the others.
    int hostCopyHits = 0;
    hostNetwork.RegisterView(hostView,
                             [&](const RoomCall& call) { hostCopyHits += call.name == kGetShotCall; });
    ASSERT_TRUE(
        hostNetwork.SendCall(hostView, kGetShotCall, ReceiverGroup::All, {Value(30), Value(guestView)}));
    EXPECT_EQ(hostCopyHits, 1);
    RunAll();
    EXPECT_EQ(hostBody.Hp(), 70);

    LogCapture capture;
    strangerNetwork.SendCall(hostView, kDestroyOnNetworkCall, ReceiverGroup::Others, {Value(guestView)});
    RunAll();
    EXPECT_EQ(hostBody.State(), BasePlayerController::kStateAlive) << "only the owner reports its death";
    EXPECT_TRUE(capture.Contains("not by its owner"));

    hostNetwork.SendCall(hostView, kDestroyOnNetworkCall, ReceiverGroup::Others, {Value(guestView)});
    RunAll();
    EXPECT_EQ(hostBody.State(), BasePlayerController::kStateDead);
    EXPECT_EQ(guestDevice.match.kills, 1);
}

}  // namespace
}  // namespace sf::test
