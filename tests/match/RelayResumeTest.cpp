// The whole match over real loopback UDP: two devices with their full match
// controllers play a team battle in a roomd of the test process, one of them
// through a FaultRelay. The relay cuts that player off with 120 s on its clock;
// it rejoins within the countdown and plays on at 120 s, its kills, deaths and
// team written back where the other device reads them. Game time moves only
// when the test steps it; while a device waits on the network its frames take
// no time, and the waits are for reports, bounded by a guard.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "FaultRelay.h"
#include "LoopbackRoomd.h"
#include "MatchDevices.h"
#include "combat/CombatNetwork.h"
#include "combat/FPSPlayerController.h"
#include "match/BattleMaps.h"
#include "match/ReconnectController.h"
#include "platform/engine/Services.h"
#include "platform/ui/Label.h"

namespace sf::test {
namespace {

constexpr std::uint32_t kPeerTimeoutMilliseconds = 1500;
constexpr auto kGuard = std::chrono::seconds(30);
constexpr float kFrame = 0.02f;

class RelayResumeTest : public ::testing::Test {
protected:
    RelayResumeTest() : roomd(kPeerTimeoutMilliseconds, 60), relay(roomd.port()) {}
    ~RelayResumeTest() override {
        devices.clear();
        Services::Clear();
        GameController::staticScript = nullptr;
    }

    MatchDevice& Add(std::uint16_t port) {
        const int number = static_cast<int>(devices.size()) + 1;
        devices.push_back(std::make_unique<MatchDevice>(
            RoomServerAddress{"127.0.0.1", port, 5000, kPeerTimeoutMilliseconds}, [this] { Posted(); }, number,
            kBattleModeTeam));
        MatchDevice& device = *devices.back();
        // The panels of the reconnect flow, which the fixture scene does not build.
        device.Activate();
        for (const char* name : {"PanelDisconnected", "txtReconnectTimeCountDown", "PanelReconnecting",
                                 "txtConnectingError", "loading360", "txtLoading360", "PanelReconnectingReplay"}) {
            GameObject& widget = device.engine.CreateGameObject(name);
            widget.AddComponent<Label>();
            widget.SetActive(false);
        }
        device.room.SetNickname(device.name);
        device.room.Connect(kRoomGameVersion, true);
        EXPECT_TRUE(WaitFor([&] { return device.room.State() == RoomClientState::InLobby; }));
        device.Activate();
        if (number == 1) {
            device.room.CreateRoom(MatchDevices::kRoomName, BattleMaps::MatchRoomOptions(),
                                   {{"M", Value("Map_08")}, {"B", Value(kBattleModeTeam)}});
        } else {
            device.room.JoinRoom(MatchDevices::kRoomName);
        }
        EXPECT_TRUE(WaitFor([&] { return device.room.IsInRoom(); }));
        device.room.RemoveListener(&device.pauseOnJoin);
        device.LoadMatchScene();
        return device;
    }

    void Posted() {
        std::lock_guard lock(mutex);
        ++posts;
        posted.notify_all();
    }

    // Runs frames that take no game time until `isDone` holds, waiting for the
    // network threads' reports between them.
    bool WaitFor(const std::function<bool()>& isDone) {
        const auto guard = std::chrono::steady_clock::now() + kGuard;
        while (true) {
            std::uint64_t seen = 0;
            {
                std::lock_guard lock(mutex);
                seen = posts;
            }
            Step(0);
            if (isDone()) return true;
            std::unique_lock lock(mutex);
            // Bounded so that work a frame itself queued still gets its frame.
            posted.wait_until(lock, std::min(guard, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
                              [&] { return posts != seen; });
            if (std::chrono::steady_clock::now() >= guard) return isDone();
        }
    }

    void Step(float seconds) {
        for (const auto& device : devices) {
            device->Activate();
            device->engine.StepFrame(seconds);
            device->room.Tick(device->engine.time().unscaledTime);
        }
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) Step(kFrame);
    }

    LoopbackRoomd roomd;
    FaultRelay relay;
    std::mutex mutex;
    std::condition_variable posted;
    std::uint64_t posts = 0;
    std::vector<std::unique_ptr<MatchDevice>> devices;
};

TEST_F(RelayResumeTest, APlayerCutOffAt120SecondsRejoinsAndPlaysOnAt120WithItsScore) {
    MatchDevice& host = Add(roomd.port());
    MatchDevice& relayed = Add(relay.port());
    Run(0.1f);
    for (MatchDevice* device : {&host, &relayed}) {
        device->Activate();
        device->controller->OnClickStartBattle();
    }
    ASSERT_TRUE(WaitFor([&] {
        return host.controller->FindRemoteBody(relayed.controller->playerId) &&
               relayed.controller->FindRemoteBody(host.controller->playerId);
    }));
    Run(3.2f);  // past spawn protection

    // A real kill first: the host's device names the relayed player as its killer.
    relayed.Activate();
    relayed.network.SendCall(host.controller->playerId, kGetShotCall, ReceiverGroup::All,
                             {Value(500), Value(relayed.controller->playerId)});
    ASSERT_TRUE(WaitFor([&] { return relayed.controller->numberEnemyKilled == 1; }));
    EXPECT_EQ(host.controller->numberDeath, 1);
    GameController& controller = *relayed.controller;
    controller.numberDeath = 2;
    const std::int32_t team = controller.teamId;
    const std::int32_t actor = relayed.room.LocalActorNumber();
    controller.TotalTimeBattle = 120;

    relay.Cut();
    MatchUi& ui = controller.Ui();
    ASSERT_TRUE(WaitFor([&] { return ui.IsActive("PanelDisconnected"); }));
    ASSERT_TRUE(WaitFor([&] {
        const RoomPlayer* seen = host.room.FindPlayer(actor);
        return seen && seen->isInactive;
    })) << "the server keeps the seat of a dropped player";
    relay.Restore();
    EXPECT_EQ(controller.LocalPlayer(), nullptr);
    EXPECT_EQ(host.controller->FindRemoteBody(controller.playerId), nullptr) << "the dropped body goes";

    Run(3.0f);  // three seconds cut off: the clock stands, the countdown runs
    EXPECT_EQ(controller.TotalTimeBattle, 120);
    EXPECT_EQ(ui.Text("txtReconnectTimeCountDown"), "00:02");
    relayed.Activate();
    relayed.controller->GetComponent<ReconnectController>()->OnClickRejoinRoom();
    ASSERT_TRUE(WaitFor([&] { return controller.gameStatus == GameController::kStatusPlayingAgain; }))
        << ui.Text("txtConnectingError");

    EXPECT_EQ(controller.TotalTimeBattle, 120);
    EXPECT_EQ(relayed.room.LocalActorNumber(), actor) << "back in its own seat";
    EXPECT_EQ(controller.teamId, team);
    ASSERT_NE(controller.LocalPlayer(), nullptr);
    ASSERT_TRUE(WaitFor([&] {
        const RoomPlayer* seen = host.room.FindPlayer(actor);
        return seen && !seen->isInactive && seen->Property(kPlayerPropertyKills) == Value(1) &&
               seen->Property(kPlayerPropertyDeaths) == Value(2) && host.controller->FindRemoteBody(controller.playerId);
    })) << "the other device reads the score back and sees the player again";
    const RoomPlayer* seen = host.room.FindPlayer(actor);
    EXPECT_EQ(seen->Property(kPlayerPropertyTeam), Value(team));
    EXPECT_EQ(controller.numberEnemyKilled, 1);
    EXPECT_EQ(controller.numberDeath, 2);

    Run(1.5f);
    EXPECT_EQ(controller.TotalTimeBattle, 119) << "the clock goes on from where it stood";
    EXPECT_GT(relay.Dropped(), 0u);
}

}  // namespace
}  // namespace sf::test
