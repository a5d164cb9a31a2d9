// What the local player sees and hears from the match controller and the HUD
// on the devices of a match: the last fifteen seconds counted down, the blood
// overlay pointing at the attacker and hiding again, the cry of a body dying
// near the camera, and fingers from the pointer input turning the view.
#include <gtest/gtest.h>

#include <cmath>

#include "MatchDevices.h"
#include "combat/FPSPlayerController.h"
#include "combat/TPSPlayerController.h"
#include "match/BloodDirection.h"
#include "match/GameController.h"
#include "match/KillFeedback.h"
#include "match/MatchHud.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/InProcessDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

TEST(MatchFeedbackTest, TheLastFifteenSecondsCountDownOncePerSecondThenHide) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    match.StartAll();
    MatchUi& ui = a.controller->Ui();
    const std::int32_t total = GameMaster::GetTimeOfBattle();
    // StartAll ran 3.3 s of the clock; stop just before 16 s are left.
    match.Run(static_cast<float>(total - 16) - 3.3f - 0.5f);
    EXPECT_FALSE(ui.IsActive("txtTimeoutCountDown"));
    std::vector<std::string> shown;
    // Half-second steps look at the label twice per second, so no value is missed, and a repeat of
    // the last value is not recorded. Forty steps make 20 s, more than the 16.5 left, so the loop
    // ends even if the match never finishes.
    for (int i = 0; i < 40 && a.controller->gameStatus != GameController::kStatusFinished; ++i) {
        match.Run(0.5f);
        if (ui.IsActive("txtTimeoutCountDown") && (shown.empty() || shown.back() != ui.Text("txtTimeoutCountDown")))
            shown.push_back(ui.Text("txtTimeoutCountDown"));
    }
    // Sixteen texts, "15" down to "0": the zero is shown too before the label hides.
    std::vector<std::string> expected;
    for (int value = 15; value >= 0; --value) expected.push_back(std::to_string(value));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(a.controller->gameStatus, GameController::kStatusFinished);
    EXPECT_FALSE(ui.IsActive("txtTimeoutCountDown"));
}

TEST(MatchFeedbackTest, BloodPointsAtTheAttackerHidesAfterAMomentAndHonoursTheSetting) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    // The second device supplies the remote body that serves as the attacker.
    match.JoinAndLoad();
    a.Activate();
    // The arrow object and the overlay's Image are put in before StartAll, so they are in place
    // when the match begins.
    GameObject& arrow = a.engine.CreateGameObject("bloodDirection");
    a.controller->Ui().Find("BloodOverlay")->AddComponent<Image>();
    match.StartAll();
    a.Activate();
    ASSERT_EQ(a.controller->RemoteBodyIds().size(), 1u);
    const std::int32_t attacker = a.controller->RemoteBodyIds()[0];
    MatchUi& ui = a.controller->Ui();
    Image* overlay = ui.Find("BloodOverlay")->GetComponent<Image>();

    struct Case {
        std::int32_t bloodSetting;
        bool isPictureShown;
    };
    // The setting governs only the picture. With 1 the overlay object is still active and the
    // arrow still points, but the Image is disabled.
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        GameMaster::SetSettingBloodEffect(c.bloodSetting);
        a.controller->ShowBloodSplatterEffect(true, attacker);
        EXPECT_TRUE(ui.IsActive("BloodOverlay"));
        EXPECT_EQ(overlay->enabled(), c.isPictureShown) << c.bloodSetting;
        ASSERT_TRUE(arrow.activeSelf());
        const Transform& camera = *a.controller->sceneCamera;
        // The expected angle depends on the attacker's position, the camera's position and the
        // camera's yaw, so the arrow is relative to where the player looks.
        const float expected = BloodDirectionAngle(a.controller->FindRemoteBody(attacker)->transform().position(),
                                                   camera.position(), camera.eulerAngles().y);
        EXPECT_NEAR(arrow.transform().localEulerAngles().z, expected, 0.05f);
        // Just past the 0.3 s life of the overlay. It also leaves the overlay hidden before the
        // second case shows it again.
        match.Run(0.34f);
        EXPECT_FALSE(ui.IsActive("BloodOverlay")) << "gone after 0.3 s";
    }
    // A hit with no body behind it shows no arrow; a lasting overlay (death) stays,
    // also when a hit just before it would have hidden it.
    a.controller->ShowBloodSplatterEffect(true, attacker);
    // The call before this one starts a 0.3 s hide. This one, with false, must cancel it, or the
    // overlay would be gone after the 1 s run below. The id belongs to no remote body, so there is
    // nothing for the arrow to point at.
    a.controller->ShowBloodSplatterEffect(false, 987654);
    EXPECT_FALSE(arrow.activeSelf());
    match.Run(1.0f);
    EXPECT_TRUE(ui.IsActive("BloodOverlay"));
}

TEST(MatchFeedbackTest, ABodyDyingNearTheCameraCriesInItsOutfitsVoice) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    match.StartAll();
    a.Activate();
    // Distances are measured from the camera, so the victims are placed relative to it: 40 units
    // is out of earshot, 10 and 5 are within it.
    const Vector3 eye = a.controller->sceneCamera->position();
    a.controller->PlaySoundEnemyDie(eye + Vector3{0, 0, 40}, 3106);  // too far: silence
    GameObject* voice = a.engine.Find("DeathVoice", true);
    // The voice object may not exist before the first audible cry, so a missing object counts as
    // silence too.
    EXPECT_TRUE(voice == nullptr || voice->GetComponent<AudioSource>()->PlayedSounds().empty());
    a.controller->PlaySoundEnemyDie(eye + Vector3{0, 0, 10}, 3106);
    a.controller->PlaySoundEnemyDie(eye + Vector3{5, 0, 0}, 3101);
    voice = a.engine.Find("DeathVoice", true);
    ASSERT_NE(voice, nullptr);
    // Both cries go through this one source, which therefore holds exactly two sounds; the distant
    // death added none.
    const AudioSource* source = voice->GetComponent<AudioSource>();
    EXPECT_EQ(source->PlayCount("Death_Female_1"), 1);
    ASSERT_EQ(source->PlayedSounds().size(), 2u);
    // For outfit 3101 only the start of the clip name is checked, so any of the male cries will
    // do.
    EXPECT_TRUE(source->PlayedSounds().back().clip.rfind("Death_Male_", 0) == 0);
    // The source is moved for each cry, so after the second one it stands 5 units along x from the
    // camera.
    EXPECT_NEAR(voice->transform().position().x, eye.x + 5, 1e-4f) << "the cry comes from the victim";
}

TEST(MatchFeedbackTest, FingersFromThePointerInputTurnTheViewButNotFromTheJoystick) {
    MatchDevices match(kBattleModeTeam, "Map_04");
    MatchDevice& a = match.JoinAndLoad();
    a.Activate();
    PointerInput pointer(a.engine);
    // Registered before StartAll, so the pointer input is available from the start of the match.
    // The registration is declared after the pointer and so ends before the pointer is destroyed.
    const ScopedService<PointerInput> registration(&pointer);
    match.StartAll();
    a.Activate();
    FPSPlayerController* player = a.controller->LocalPlayer();
    ASSERT_NE(player, nullptr);
    GameObject* stick = a.engine.Find("Joystick", true);
    ASSERT_NE(stick, nullptr);
    const RectTransform* rect = stick->GetComponent<RectTransform>();
    // The joystick's centre in screen pixels.
    const Vector2 onStick = rect->rect().center() * rect->canvas()->scaleFactor();
    // A point halfway across and at 60% of the height, in pixels, as the starting place for the
    // drag that must turn the view.
    const Vector2 free{rect->canvas()->screenSize().x * 0.5f, rect->canvas()->screenSize().y * 0.6f};

    const auto yaw = [player] { return player->transform().eulerAngles().y; };
    // Five moves of 30 pixels each, with a frame after every one, so the controls see a growing
    // drag and not a single jump. The frames after TouchUp let the release take effect before the
    // yaw is read.
    const auto drag = [&](int finger, Vector2 from) {
        pointer.TouchDown(finger, from);
        match.Step();
        for (int step = 1; step <= 5; ++step) {
            pointer.TouchMove(finger, from + Vector2{30.0f * static_cast<float>(step), 0});
            match.Step();
        }
        pointer.TouchUp(finger, from + Vector2{150, 0});
        match.Step();
        match.Step();
    };
    const float before = yaw();
    // The drag ends 150 pixels from where it began; where the finger went down decides, not where
    // it is now.
    drag(1, onStick);
    EXPECT_NEAR(yaw(), before, 0.01f) << "a finger that starts on the joystick never turns the view";
    drag(2, free);
    // Brings the turn into 0 to 360: from 350 to 10 degrees gives 20, a right turn. A left turn
    // from 10 to 350 gives 340 and fails the limit of 180 below.
    const float turned = std::fmod(yaw() - before + 360.0f, 360.0f);
    EXPECT_GT(turned, 1.0f) << "a drag to the right turns right";
    EXPECT_LT(turned, 180.0f);
}

TEST(MatchFeedbackTest, TheSettingsPanelShowsAndStoresTheSettingsAndItsCloseAppliesThem) {
    // Declared before the match, so the device with its 2340 x 1080 screen outlives everything
    // that may ask for it.
    InProcessDevice device;
    device.SetScreenSize({2340, 1080});
    const ScopedService<Device> registration(&device);
    MatchDevices match(kBattleModeTeam, "Map_04");
    MatchDevice& a = match.Join();
    a.Activate();
    // Stored before the scene loads, so the HUD starts out with these values and the panel has
    // something other than its own defaults to show.
    GameMaster::SetSettingQuality(2);
    GameMaster::SetSettingSensitivity(40);
    GameMaster::SetSettingAutoShot(1);
    a.LoadMatchScene();
    DropHudStandIns(a.engine);
    match.StartAll();
    a.Activate();
    auto* hud = a.controller->GetComponent<MatchHud>();
    ASSERT_NE(hud, nullptr);
    EXPECT_FLOAT_EQ(hud->CurrentHeight(), 1080) << "quality 2 keeps a screen up to 1100 lines";
    MatchUi& ui = a.controller->Ui();
    const auto widget = [&a](const char* name) { return a.engine.Find(name, true); };
    // Settings are reached through the pause panel: opening them hides it, and closing them brings
    // it back.
    a.controller->OnClickPauseGame();
    EXPECT_TRUE(ui.IsActive("PanelGamePause"));
    hud->OnClickOpenSetting();
    EXPECT_TRUE(ui.IsActive("PanelSetting"));
    EXPECT_FALSE(ui.IsActive("PanelGamePause"));
    Slider* sensitivity = widget("sliderSensitivity")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(sensitivity->value(), 40) << "the panel shows the stored settings";
    EXPECT_TRUE(widget("ToggleHigh")->GetComponent<Toggle>()->isOn());
    EXPECT_TRUE(widget("toggleAutoShot")->GetComponent<Toggle>()->isOn());

    // 80.5 lies halfway between 80 and 81, so 80 is stored.
    sensitivity->SetValue(80.5f);  // halves to even
    widget("toggleAutoShot")->GetComponent<Toggle>()->SetIsOn(false);
    widget("ToggleLow")->GetComponent<Toggle>()->SetIsOn(true);
    // Each widget writes its setting the moment it changes, while the drawn height waits for the
    // panel to close.
    EXPECT_EQ(GameMaster::SettingSensitivity(), 80);
    EXPECT_EQ(GameMaster::SettingAutoShot(), 0);
    EXPECT_EQ(GameMaster::SettingQuality(), 1);
    EXPECT_FALSE(widget("ToggleHigh")->GetComponent<Toggle>()->isOn()) << "one quality at a time";
    EXPECT_FLOAT_EQ(hud->CurrentHeight(), 1080) << "nothing applies before the close";

    hud->OnClickHideSetting();
    EXPECT_FALSE(ui.IsActive("PanelSetting"));
    EXPECT_TRUE(ui.IsActive("PanelGamePause"));
    // 2340 x 1080 at quality 1 draws 1170 x 540; the look follows the new height and setting.
    EXPECT_FLOAT_EQ(hud->CurrentHeight(), 540);
    EXPECT_FALSE(hud->touchControls().AutoFireState().isAutoShot());
    a.controller->OnClickContinues();
    // One frame after play resumes, the touch controls must carry the new values: 720 / 540 * 80 /
    // 50 is about 2.13.
    match.Step();
    EXPECT_FLOAT_EQ(hud->touchControls().localSensitiviry, 720.0f / 540.0f * 80 / 50);
}

TEST(MatchFeedbackTest, AKillCoinPaysOneCoinWhenItReachesTheCounterAndTheNameRisesForAWhile) {
    MatchDevices match(kBattleModeTeam, "Map_04");
    MatchDevice& a = match.Join();
    a.LoadMatchScene();
    DropHudStandIns(a.engine);
    match.JoinAndLoad();
    match.StartAll();
    a.Activate();
    ASSERT_EQ(a.controller->RemoteBodyIds().size(), 1u);
    auto* feedback = a.controller->GetComponent<KillFeedback>();
    ASSERT_NE(feedback, nullptr);
    const TPSPlayerController* victim = a.controller->FindRemoteBody(a.controller->RemoteBodyIds()[0]);
    // The balance is read first, so the checks measure what is gained and do not depend on the
    // starting amount.
    const std::int32_t coins = GameMaster::UserCoin();
    // Two kills at the same place in the same frame: each must have its own coin and label, and
    // neither may replace the other.
    a.controller->ShowEnemyDieEff(victim->HeadPosition(), victim->PlayerName());
    a.controller->ShowEnemyDieEff(victim->HeadPosition(), victim->PlayerName());
    EXPECT_EQ(feedback->CoinsInFlight(), 2u);
    EXPECT_EQ(feedback->LabelsShown(), 2u);
    EXPECT_EQ(GameMaster::UserCoin(), coins) << "paid on arrival, not before";
    const AudioSource* sound = feedback->GetComponent<AudioSource>();
    EXPECT_EQ(sound->PlayCount("Enemy_Die"), 2);
    // 2.4 s and then 0.2 s more put the two checks on either side of the 2.5 s limit.
    match.Run(2.4f);
    EXPECT_EQ(feedback->LabelsShown(), 2u);
    match.Run(0.2f);
    EXPECT_EQ(feedback->LabelsShown(), 0u) << "the names go after 2.5 s";
    // At most 300 frames, so a coin that never arrives fails the next check instead of hanging the
    // test.
    for (int i = 0; i < 300 && feedback->CoinsInFlight() > 0; ++i) match.Step();
    EXPECT_EQ(feedback->CoinsInFlight(), 0u);
    a.Activate();
    EXPECT_EQ(GameMaster::UserCoin(), coins + 2) << "each kill adds exactly one coin";
    EXPECT_EQ(sound->PlayCount("Coin_Hit"), 2);
    EXPECT_EQ(a.controller->Ui().Text("txtUserCoin"), std::to_string(coins + 2));
    // A further second shows that a coin which has landed is not paid again.
    match.Run(1.0f);
    a.Activate();
    EXPECT_EQ(GameMaster::UserCoin(), coins + 2);
}

TEST(MatchFeedbackTest, APlateShowsOverABodyInViewInItsTeamsColourButNotThroughAWall) {
    MatchDevices match(kBattleModeTeam, "Map_04");
    MatchDevice& a = match.Join();
    a.LoadMatchScene();
    DropHudStandIns(a.engine);
    match.Step();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    a.Activate();
    ASSERT_EQ(a.controller->RemoteBodyIds().size(), 1u);
    ASSERT_NE(a.controller->LocalPlayer(), nullptr);
    const Transform* camera = a.controller->sceneCamera;
    // Flattens the view direction and restores its length to 1, so that the distances below are
    // horizontal. A camera looking along (0, -0.6, 0.8) gives (0, 0, 0.8), then (0, 0, 1).
    Vector3 ahead = camera->forward();
    ahead.y = 0;
    ahead = ahead * (1 / std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z));
    const Vector3 standing = a.controller->LocalPlayer()->transform().position();
    b.Activate();
    // A quarter turn of ahead on the ground: (0, 0, 1) gives (1, 0, 0).
    const Vector3 right{ahead.z, 0, -ahead.x};
    // The body is moved on its own device, 7 units ahead of the first player and 1.5 to the side.
    // The half second that follows lets the move reach the first device, where the plate is
    // checked.
    b.controller->LocalPlayer()->transform().SetPosition(standing + ahead * 7 + right * 1.5f);
    match.Run(0.5f);
    a.Activate();
    ASSERT_EQ(a.controller->RemoteBodyIds().size(), 1u);
    const std::int32_t id = a.controller->RemoteBodyIds()[0];
    auto* hud = a.controller->GetComponent<MatchHud>();
    GameObject* plate = hud->NamePlateWidget(id);
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->activeSelf()) << "the body 7 m ahead has its plate";
    // The true is passed so that a label on an inactive child would be found as well.
    const Label* name = plate->GetComponentInChildren<Label>(true);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), a.controller->FindRemoteBody(id)->PlayerName());
    EXPECT_GT(name->color.r, name->color.g) << "an enemy's plate is red";

    // A wall between the two hides the plate; taken away, the plate is back.
    GameObject& wall = a.engine.CreateGameObject("Wall");
    // The wall stands 3 units from the camera, well before the body at about 7, on layer 10. It is
    // turned so that its thin side lies along the view and its 20 by 20 face blocks it.
    wall.SetLayer(10);
    wall.transform().SetPosition(camera->position() + ahead * 3);
    wall.AddComponent<Collider>(CollisionShape::Box({20, 20, 0.5f}));
    wall.transform().SetRotation(Quaternion::LookRotation(ahead));
    match.Run(0.1f);
    a.Activate();
    EXPECT_FALSE(plate->activeSelf()) << "no plate through a wall";
    // Only the wall changes between the two checks, so the returning plate shows that it was
    // merely hidden: the same plate object is active again.
    a.engine.Destroy(wall);
    match.Run(0.1f);
    a.Activate();
    EXPECT_TRUE(plate->activeSelf());
}

}  // namespace
}  // namespace sf::test
