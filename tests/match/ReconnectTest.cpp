// A device that loses its connection during a team battle, on the in-process
// room hub: rejoined within the countdown it resumes the clock where it stood
// with its kills written back; left alone it goes home; a room gone by the time
// of the rejoin ends on the error; a dead player cut off never respawns.
#include <gtest/gtest.h>

#include "MatchDevices.h"
#include "combat/FPSPlayerController.h"
#include "combat/FollowEnemy.h"
#include "match/BattleMaps.h"
#include "match/ReconnectController.h"
#include "platform/engine/GameObject.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

// The panels of this flow, which the shared fixture scene does not build.
void AddReconnectPanels(MatchDevice& device) {
    device.Activate();
    for (const char* name :
         {"PanelDisconnected", "txtReconnectTimeCountDown", "PanelReconnecting", "txtConnectingError",
          "loading360", "txtLoading360", "PanelReconnectingReplay"}) {
        // Each widget gets a Label so that its text can be set and read, and starts hidden, so
        // that finding it active later proves the flow showed it.
        GameObject& widget = device.engine.CreateGameObject(name);
        widget.AddComponent<Label>();
        widget.SetActive(false);
    }
}

ReconnectController& Reconnect(MatchDevice& device) {
    return *device.controller->GetComponent<ReconnectController>();
}

// Two devices in one started match: b is the one cut off, a stays behind as the witness and, where
// needed, the killer. The panels are added after the scene is loaded and before the match starts.
struct ReconnectTest : ::testing::Test {
    ReconnectTest() {
        a = &match.JoinAndLoad();
        b = &match.JoinAndLoad();
        AddReconnectPanels(*a);
        AddReconnectPanels(*b);
        match.StartAll();
    }

    // Drops b and runs 0.1 s so that its controller takes in the loss. That time already counts
    // towards the five-second countdown, so the waits in the tests add to it.
    void LoseB() {
        // Both devices live in one process, so a device is made the active one before it is acted
        // on directly.
        b->Activate();
        b->LoseConnection();
        match.Run(0.1f);
    }

    // Owns both devices; a and b only point into it.
    MatchDevices match;
    MatchDevice* a = nullptr;
    MatchDevice* b = nullptr;
};

TEST_F(ReconnectTest, RejoinedWithinTheCountdownResumesTheClockAndKeepsTheKills) {
    GameController& controller = *b->controller;
    ASSERT_NE(controller.LocalPlayer(), nullptr);
    // Values that a fresh start would not produce, so finding them after the rejoin shows they
    // were carried over.
    controller.TotalTimeBattle = 120;
    controller.numberEnemyKilled = 3;
    controller.numberDeath = 1;
    const std::int32_t team = controller.teamId;
    LoseB();
    MatchUi& ui = controller.Ui();
    EXPECT_TRUE(ui.IsActive("PanelDisconnected"));
    EXPECT_FALSE(ui.IsActive("UIMain"));
    EXPECT_EQ(controller.LocalPlayer(), nullptr);
    EXPECT_TRUE(Reconnect(*b).IsCountingDown());

    // With the 0.1 s of LoseB, 3.1 s of the countdown are gone: three whole seconds off 5 leave
    // 00:02.
    match.Run(3.0f);  // the clock does not run while cut off
    EXPECT_EQ(controller.TotalTimeBattle, 120);
    EXPECT_EQ(ui.Text("txtReconnectTimeCountDown"), "00:02");
    b->Activate();
    Reconnect(*b).OnClickRejoinRoom();
    EXPECT_EQ(controller.gameStatus, GameController::kStatusRejoining);
    EXPECT_TRUE(ui.IsActive("PanelReconnecting"));
    EXPECT_TRUE(ui.IsActive("loading360"));
    // Steps frame by frame and stops as soon as play resumes, so the clock is read before a second
    // can pass. The bound of 100 keeps a failed rejoin from hanging the test, and the assertion
    // after the loop reports it.
    for (int i = 0; i < 100 && controller.gameStatus != GameController::kStatusPlayingAgain; ++i)
        match.Step();

    ASSERT_EQ(controller.gameStatus, GameController::kStatusPlayingAgain);
    EXPECT_EQ(controller.TotalTimeBattle, 120);
    EXPECT_FALSE(ui.IsActive("PanelReconnecting"));
    EXPECT_TRUE(ui.IsActive("UIMain"));
    ASSERT_NE(controller.LocalPlayer(), nullptr);
    // The score is read from the room's player properties, not from the controller, since those
    // are what the other devices can see. A missing key makes at() throw, which fails the test
    // too.
    const ValueMap& properties = b->room.LocalPlayerProperties();
    EXPECT_EQ(properties.at(kPlayerPropertyKills).AsInt(), 3);
    EXPECT_EQ(properties.at(kPlayerPropertyDeaths).AsInt(), 1);
    EXPECT_EQ(properties.at(kPlayerPropertyTeam).AsInt(), team);
    EXPECT_TRUE(properties.count(kPlayerPropertyName));

    // One whole second fits into 1.5 s, so the clock goes from 120 to 119. This shows that it runs
    // again and did not merely keep its value.
    match.Run(1.5f);
    EXPECT_EQ(controller.TotalTimeBattle, 119);
    EXPECT_FALSE(b->room.IsDeliveryPaused());
    EXPECT_NE(a->controller->FindRemoteBody(controller.playerId), nullptr) << "the others see it again";
}

TEST_F(ReconnectTest, WithoutARejoinTheCountdownEndsTheMatchForThisDevice) {
    LoseB();
    // 0.1 + 4.5 = 4.6 s is still inside the five seconds; the further second makes 5.6 s and
    // passes the end. The two checks enclose the limit without depending on the exact frame.
    match.Run(4.5f);
    EXPECT_NE(b->controller->gameStatus, GameController::kStatusFinished);
    match.Run(1.0f);
    EXPECT_EQ(b->controller->gameStatus, GameController::kStatusFinished);
    EXPECT_EQ(b->controller->Ui().Text("txtReconnectTimeCountDown"), "00:00");
    EXPECT_FALSE(Reconnect(*b).IsCountingDown());
}

TEST_F(ReconnectTest, ARoomGoneByTheRejoinShowsTheErrorAndOnlyCancelIsLeft) {
    LoseB();
    a->Activate();
    // With a gone, only the inactive seat of b still holds the room, and it does so until its time
    // to live runs out.
    a->room.LeaveRoom();
    match.Run(0.5f);
    // The server lets the dropped seat go, and the empty room with it.
    match.hub.AdvanceTime(RoomServerSettings{}.playerTtlSeconds + 1);
    b->Activate();
    Reconnect(*b).OnClickRejoinRoom();
    match.Run(2.0f);
    MatchUi& ui = b->controller->Ui();
    // The failed rejoin does not finish the match by itself: the status stays at rejoining, with
    // the error in place of the loading sign.
    EXPECT_EQ(b->controller->gameStatus, GameController::kStatusRejoining);
    EXPECT_TRUE(ui.IsActive("PanelReconnecting"));
    EXPECT_TRUE(ui.IsActive("txtConnectingError"));
    EXPECT_EQ(ui.Text("txtConnectingError"), ReconnectController::kRoomGoneKey);
    EXPECT_FALSE(ui.IsActive("loading360"));
    EXPECT_EQ(b->controller->LocalPlayer(), nullptr);
}

TEST_F(ReconnectTest, ADeadPlayerCutOffNeverRespawns) {
    GameController& controller = *b->controller;
    b->Activate();
    FPSPlayerController* body = controller.LocalPlayer();
    ASSERT_NE(body, nullptr);
    // Far more damage than a player can survive, credited to a, so b dies at once with a known
    // killer.
    body->GetShot(100000, a->controller->playerId);
    match.Run(3.5f);  // past the killed panel's wait, counting down to the respawn
    // A precondition: unless the respawn was really counting down, its absence after the loss
    // would prove nothing.
    ASSERT_TRUE(controller.IsRespawnCountingDown());
    LoseB();
    EXPECT_FALSE(controller.IsRespawnCountingDown());
    b->Activate();
    // Asks for the respawn by hand as well, so both ways back are covered, the timer and the
    // button. Only 4.1 s pass after the loss, less than the countdown, so the missing body is not
    // owed to the match having ended.
    controller.OnClickRebattle();
    match.Run(4.0f);
    EXPECT_EQ(controller.LocalPlayer(), nullptr);
}

TEST_F(ReconnectTest, APlayerCutOffWhileWatchingItsKillerResumesWithItsOwnCamera) {
    GameController& controller = *b->controller;
    b->Activate();
    controller.LocalPlayer()->GetShot(100000, a->controller->playerId);
    match.Run(3.5f);
    // The component sits on the scene camera, which outlives the player's body, so this pointer is
    // used again after the rejoin. The body is fetched anew there, because the loss removes the
    // old one.
    const FollowEnemy* follow = controller.sceneCamera->gameObject().GetComponent<FollowEnemy>();
    ASSERT_NE(follow, nullptr);
    ASSERT_TRUE(follow->enabled()) << "the kill camera shows the killer";
    LoseB();
    b->Activate();
    Reconnect(*b).OnClickRejoinRoom();
    for (int i = 0; i < 100 && controller.gameStatus != GameController::kStatusPlayingAgain; ++i)
        match.Step();
    ASSERT_EQ(controller.gameStatus, GameController::kStatusPlayingAgain);
    const FPSPlayerController* body = controller.LocalPlayer();
    ASSERT_NE(body, nullptr);
    // Turning the follower off is not enough: its target must be cleared, the near plane set to
    // 0.1 and the camera hung under the new body.
    EXPECT_FALSE(follow->enabled());
    EXPECT_EQ(follow->Enemy(), nullptr);
    EXPECT_FLOAT_EQ(controller.sceneCamera->gameObject().GetComponent<Camera>()->nearClipPlane, 0.1f);
    EXPECT_TRUE(controller.sceneCamera->IsChildOf(body->transform())) << "the camera rides the new body";
}

}  // namespace
}  // namespace sf::test

namespace sf::test {
namespace {

// Both devices play the match to its end; in team battles each leaves the room service.
void PlayToTheEnd(MatchDevices& match) {
    // Leaves one second on each clock; 2.5 s cover that second and the steps that end the match.
    for (const auto& device : match.devices) device->controller->TotalTimeBattle = 1;
    match.Run(2.5f);
    // A failed ASSERT returns from this helper only. The calling test goes on, with the failure
    // recorded.
    for (const auto& device : match.devices)
        ASSERT_EQ(device->controller->gameStatus, GameController::kStatusFinished);
}

TEST_F(ReconnectTest, AReplayIntoTheGoneRoomCreatesANewOneOnTheSameMapAndStartsAFullMatch) {
    PlayToTheEnd(match);
    GameController& controller = *b->controller;
    // A score other than zero, so that the 0 expected after the replay shows a reset.
    controller.numberEnemyKilled = 4;
    b->Activate();
    Reconnect(*b).OnClickReplay();
    EXPECT_EQ(controller.gameStatus, GameController::kStatusReplaying);
    EXPECT_TRUE(controller.Ui().IsActive("PanelReconnectingReplay"));
    for (int i = 0; i < 200 && controller.gameStatus != GameController::kStatusPlayingAgain; ++i)
        match.Step();

    ASSERT_EQ(controller.gameStatus, GameController::kStatusPlayingAgain);
    const RoomInfo* room = b->room.CurrentRoom();
    ASSERT_NE(room, nullptr);
    // currRoomName still holds the name of the room just played, which makes it the value to
    // compare the new room with.
    EXPECT_NE(room->name, controller.currRoomName) << "the old room emptied at the end";
    EXPECT_EQ(room->Property(kRoomPropertyMap).AsText(), GameMaster::MapId());
    EXPECT_EQ(room->Property(kRoomPropertyBattleMode).AsInt(), GameMaster::BattleMode());
    EXPECT_EQ(controller.numberEnemyKilled, 0);
    EXPECT_FALSE(controller.Ui().IsActive("PanelReconnectingReplay"));
    // Either the body is up, or (a team change in a team battle) the start panel waits for the player.
    EXPECT_TRUE(controller.LocalPlayer() != nullptr || controller.Ui().IsActive("PanelStartBattle"));
    EXPECT_EQ(b->room.LocalPlayerProperties().at(kPlayerPropertyKills).AsInt(), 0);
}

TEST_F(ReconnectTest, AReplayClearsTheLastMatchsResultPickupsCameraAndLoadingScreen) {
    // The widgets the replay resets, as the result and HUD panels hold them.
    b->Activate();
    // Widgets start active and filled to 0.4. The replay must hide some, fill the health bar to 1
    // and empty the loading bar to 0, and 0.4 matches neither, so an untouched widget fails its
    // check.
    const auto widget = [&](const char* name) -> GameObject& {
        GameObject& object = b->engine.CreateGameObject(name);
        object.AddComponent<Label>();
        object.AddComponent<Image>()->SetFillAmount(0.4f);
        return object;
    };
    for (const char* name : {"btnCloseWin", "btnCloseX2Win", "btnCloseX5Win", "btnCloseLose", "btnCloseX2Lose",
                             "btnCloseX5Lose", "imgStar1", "imgStar2", "imgStar3", "btnResecureBulletBox",
                             "imgUserHpBar", "txtExpWin", "txtCoinWin", "txtExpLose", "txtCoinLose",
                             "FakeLoadingBg", "fakeLoadinReconnect", "txtMapName"})
        widget(name);
    GameController& controller = *b->controller;
    // The death turns the kill camera on, giving the replay something to switch off.
    controller.LocalPlayer()->GetShot(100000, a->controller->playerId);
    match.Run(3.5f);
    const FollowEnemy* follow = controller.sceneCamera->gameObject().GetComponent<FollowEnemy>();
    ASSERT_TRUE(follow && follow->enabled());
    PlayToTheEnd(match);
    MatchUi& ui = controller.Ui();
    // Written after the match has ended, so that the ending cannot overwrite them before the
    // replay has to set them to 0.
    for (const char* text : {"txtExpWin", "txtCoinWin", "txtExpLose", "txtCoinLose"}) ui.SetText(text, "35");
    // A copy, because the replay refills the controller's own list while the old references are
    // still needed.
    const std::vector<ObjectRef<GameObject>> oldPickups = controller.listItemRestoreIngame;
    ASSERT_EQ(oldPickups.size(), 7u);
    ASSERT_FALSE(controller.listFriendIdInRoom.empty());

    b->Activate();
    Reconnect(*b).OnClickReplay();
    // No frame has run since the click, so these resets must happen inside OnClickReplay itself.
    for (const char* name : {"btnCloseWin", "btnCloseX2Win", "btnCloseX5Win", "btnCloseLose", "btnCloseX2Lose",
                             "btnCloseX5Lose", "imgStar1", "imgStar2", "imgStar3", "btnResecureBulletBox"})
        EXPECT_FALSE(ui.IsActive(name)) << name;
    for (const char* text : {"txtExpWin", "txtCoinWin", "txtExpLose", "txtCoinLose"})
        EXPECT_EQ(ui.Text(text), "0") << text;
    EXPECT_FLOAT_EQ(ui.Find("imgUserHpBar")->GetComponent<Image>()->fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(ui.Find("fakeLoadinReconnect")->GetComponent<Image>()->fillAmount(), 0.0f);
    const std::string picture = BattleMaps::LoadingPicture(GameMaster::MapId());
    EXPECT_EQ(ui.Find("FakeLoadingBg")->GetComponent<Image>()->sprite, picture);
    EXPECT_EQ(ui.Text("txtMapName"), BattleMaps::DisplayName(GameMaster::MapId()));
    EXPECT_FALSE(follow->enabled()) << "no kill camera into the next match";
    EXPECT_TRUE(controller.listFriendIdInRoom.empty());
    // The old pickups are checked one frame later. A reference to a destroyed object tests false,
    // so the old seven must be false and the seven new ones true.
    match.Step();
    for (const ObjectRef<GameObject>& pickup : oldPickups) EXPECT_FALSE(pickup) << "the last match's pickups go";
    ASSERT_EQ(controller.listItemRestoreIngame.size(), 7u);
    for (const ObjectRef<GameObject>& pickup : controller.listItemRestoreIngame) EXPECT_TRUE(pickup);

    for (int i = 0; i < 200 && controller.gameStatus != GameController::kStatusPlayingAgain; ++i) match.Step();
    ASSERT_EQ(controller.gameStatus, GameController::kStatusPlayingAgain);
    // A later replay keeps the first replay's picture even when the map id changes.
    b->Activate();
    if (ui.IsActive("PanelStartBattle")) {
        // Another team in a team battle waits for the start button, which must start the new match.
        controller.OnClickStartBattle();
        EXPECT_NE(controller.LocalPlayer(), nullptr);
    }
    // Ends the second match too, so that the next replay starts from a finished one, as the first
    // did.
    PlayToTheEnd(match);
    GameMaster::SetMapId("Map_50");
    b->Activate();
    Reconnect(*b).OnClickReplay();
    EXPECT_EQ(ui.Find("FakeLoadingBg")->GetComponent<Image>()->sprite, picture);
}

TEST_F(ReconnectTest, AReplayJoinsTheOldRoomWhileItStands) {
    PlayToTheEnd(match);
    b->Activate();
    Reconnect(*b).OnClickReplay();
    for (int i = 0; i < 200 && b->controller->gameStatus != GameController::kStatusPlayingAgain; ++i)
        match.Step();
    // b must stand in its new room before a looks for one; otherwise a could find nothing to join
    // and make a room of its own.
    ASSERT_EQ(b->controller->gameStatus, GameController::kStatusPlayingAgain);
    a->Activate();
    Reconnect(*a).OnClickReplay();
    for (int i = 0; i < 200 && a->controller->gameStatus != GameController::kStatusPlayingAgain; ++i)
        match.Step();
    ASSERT_EQ(a->controller->gameStatus, GameController::kStatusPlayingAgain);
    ASSERT_NE(a->room.CurrentRoom(), nullptr);
    EXPECT_EQ(a->room.CurrentRoom()->name, b->room.CurrentRoom()->name) << "a random join finds b's room";
}

// The shipped panel file, not stand-ins: a real cut shows its panel, and its buttons drive the rejoin.
TEST(ReconnectPanelsTest, TheMatchPanelFileShowsTheLossAndItsRejoinButtonBringsThePlayerBack) {
    MatchDevices match(kBattleModeTeam, "Map_08");
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    GameController& controller = *b.controller;
    MatchUi& ui = controller.Ui();
    b.Activate();
    // Looks up each widget by name, hidden ones included, so a renamed widget in the panel file
    // fails here under its own name.
    for (const char* name : {"PanelDisconnected", "txtReconnectTimeCountDown", "btnRejoinRoom", "btnCancelReconnect",
                             "PanelReconnecting", "txtConnectingError", "loading360", "txtLoading360",
                             "btnCancelReconnecting", "PanelReconnectingReplay", "FakeLoadingBg",
                             "fakeLoadinReconnect", "txtMapName", "levelUpAlert", "txtLevelUp"})
        EXPECT_NE(b.engine.Find(name, true), nullptr) << name;
    EXPECT_FALSE(ui.IsActive("PanelDisconnected")) << "the panels wait hidden until a loss";
    EXPECT_FALSE(ui.IsActive("PanelReconnecting"));
    EXPECT_FALSE(ui.IsActive("PanelReconnectingReplay"));

    b.LoseConnection();
    // One whole second of the five has passed after 1.1 s, hence 00:04.
    match.Run(1.1f);
    EXPECT_TRUE(ui.IsActive("PanelDisconnected"));
    EXPECT_EQ(ui.Text("txtReconnectTimeCountDown"), "00:04");
    b.Activate();
    Button* rejoin = b.engine.Find("btnRejoinRoom", true)->GetComponent<Button>();
    ASSERT_NE(rejoin, nullptr);
    // Clicks the button instead of calling OnClickRejoinRoom, so the link from the button to the
    // controller is tested as well.
    EXPECT_TRUE(rejoin->Click());
    EXPECT_FALSE(ui.IsActive("PanelDisconnected"));
    EXPECT_TRUE(ui.IsActive("PanelReconnecting"));
    EXPECT_FALSE(ui.IsActive("txtConnectingError"));
    for (int i = 0; i < 100 && controller.gameStatus != GameController::kStatusPlayingAgain; ++i) match.Step();
    ASSERT_EQ(controller.gameStatus, GameController::kStatusPlayingAgain);
    EXPECT_FALSE(ui.IsActive("PanelReconnecting"));
    EXPECT_NE(controller.LocalPlayer(), nullptr);
    // Gives a time to receive the body of b, which exists on b's side first.
    match.Run(1.5f);
    EXPECT_NE(a.controller->FindRemoteBody(controller.playerId), nullptr) << "the others see it again";
}

}  // namespace
}  // namespace sf::test
