// The first-person player driven through PlayerInput on the virtual clock in
// the walkable scene: walking speed, walls, ramp and steps, jumping, crouching,
// weapon switching, pickups, healing, death, the loadout and its fallbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlayerScene.h"
#include "combat/FPSPlayerController.h"
#include "combat/FPSPlayerOfflineController.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/CharacterController.h"
#include "base/Log.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Image.h"

namespace sf {
namespace {

using test::PlayerScene;
using test::WalkableScene;

constexpr float kFrame = PlayerScene::kFrame;

// Drops the vertical part, so that gravity or ground contact does not affect a walking speed
// check.
Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

// Measured relative to the camera's parent, so crouching changes it while a jump of the whole body
// does not.
float CameraHeight(const FirstPersonPlayer& player) { return player.playerCamera->localPosition().y; }

// Reads the weapon object's own active flag. The slot must hold a weapon, because the pointer is
// not checked.
bool IsShown(const FirstPersonPlayer& player, int slot) {
    return player.ListWeapons[static_cast<std::size_t>(slot)]->gameObject().activeSelf();
}

TEST(FirstPersonPlayerTest, SpawnsWithTheEquippedLoadoutRifleInHandAndFullHealth) {
    PlayerScene scene;
    // Two slots differ from the scene's defaults, which shows that the profile is read and not
    // just the fallback list. The index into equipped is the weapon slot.
    scene.profile.equipped[1] = 1102;
    scene.profile.equipped[2] = 1202;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    EXPECT_EQ(player.Loadout().itemIds, (std::array<std::int32_t, 5>{2101, 1102, 1202, 1301, 1401}));
    for (int slot = 0; slot < 5; ++slot)
        ASSERT_NE(player.ListWeapons[static_cast<std::size_t>(slot)], nullptr);
    // The list has more entries than the loadout fills, so code that walks it has to expect null.
    EXPECT_EQ(player.ListWeapons[5], nullptr);
    EXPECT_EQ(player.GetCurrWeapon(), 1);
    EXPECT_EQ(player.GetScriptCurrWeapon(), player.ListWeapons[1]);
    EXPECT_EQ(player.ListWeapons[1]->SriptPlayer(), &player);
    EXPECT_EQ(player.Hp(), 100);
    EXPECT_FLOAT_EQ(scene.hpBar->fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(player.moveSpreed, 4.5f);
    EXPECT_FALSE(scene.match.isSniperMode);
    EXPECT_EQ(scene.match.crossHairHides, 1);
    EXPECT_TRUE(scene.match.isBulletInit);
    // The match keeps its own record of the rounds for each slot, and spawning has to fill it to
    // agree with the rifle.
    EXPECT_EQ(scene.match.GetBulletLeft(1).left, PlayerScene::kRifleMagazine);
    // Gives the raising of the first weapon time to end; only then is its local height expected to
    // be exactly 0.
    scene.Run(0.7f);
    EXPECT_TRUE(IsShown(player, 1));
    EXPECT_FALSE(IsShown(player, 2));
    EXPECT_EQ(player.ListWeapons[1]->transform().localPosition().y, 0.0f);
}

// Each slot falls back on its own: one bad entry leaves the others as they were, and each of the
// four bad entries logs its own reason.
TEST(FirstPersonPlayerTest, AnUnknownOrUnownedLoadoutFallsBackToTheDefaultsWithALoggedError) {
    PlayerScene scene;
    scene.profile.equipped[1] = 1199;  // not in the catalogue
    scene.profile.equipped[2] = 1101;  // a rifle in the shotgun slot
    scene.profile.equipped[4] = 1402;  // unknown
    // The fallback for this slot is still 1301, so a default is handed out even when the profile
    // does not own it.
    scene.profile.owned.erase(1301);   // equipped but not owned
    scene.profile.equipped[3] = 1302;
    // Item 1302 must exist in the catalogue, or the slot would be rejected as unknown before
    // ownership is looked at.
    scene.catalogue.Add([] {
        Item item;
        item.Id = 1302;
        item.Level = 1;
        return item;
    }());
    // Must be in place before the spawn, since the loadout is checked and its errors are logged
    // there.
    LogCapture log;
    FPSPlayerOfflineController& player = scene.SpawnOffline({30, 0.05f, -20});
    EXPECT_EQ(player.Loadout().itemIds, (std::array<std::int32_t, 5>{2101, 1101, 1201, 1301, 1401}));
    const auto lines = log.Lines();
    for (const char* expected : {"item 1199 is not in the catalogue", "item 1101 is not of this slot's kind",
                                 "item 1302 is not owned", "item 1402 is not in the catalogue"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(expected) != std::string::npos;
        })) << expected;
    }
    // A rejected item must still end in a real weapon, not only in a corrected id.
    EXPECT_NE(player.ListWeapons[2], nullptr);
}

TEST(FirstPersonPlayerTest, WalksAtTheLevelSpeedAndAtHalfOfItCrouched) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    const Vector3 start = player.transform().position();
    scene.input.SetMove({0, 1});
    scene.Run(2.0f);
    // 4.5 units a second for 2 s.
    EXPECT_NEAR(player.transform().position().z - start.z, 9.0f, 0.2f);
    EXPECT_NEAR(player.transform().position().x, start.x, 0.01f);
    // Footsteps play while walking, and the weapon holder bobs.
    EXPECT_TRUE(player.IsFootStepPlaying());
    EXPECT_TRUE(player.footStepAudio->isPlaying());
    EXPECT_GT(player.roadStepMove, 0.0f);
    // The bob is a sine of the step phase with an amplitude of 0.005, so it is compared with the
    // player's own phase and not with a fixed height.
    EXPECT_NEAR(player.WeaponOrder->localPosition().y, std::sin(player.roadStepMove) * 0.005f, 1e-6f);

    // Crouching lowers the camera at 2 units a second to 0.96 and halves the speed.
    scene.input.SetCrouchHeld(true);
    scene.engine.StepFrame(kFrame);
    // Move state 2 is crouched and 1 is upright. The state changes within one frame, while the
    // camera follows gradually.
    EXPECT_EQ(player.moveState, 2);
    scene.Run(0.1f);
    // 0.12 s have passed, the single frame plus 0.1 s, so the camera is at 1.545 - 0.24 = 1.305.
    EXPECT_NEAR(CameraHeight(player), 1.545f - 2.0f * 0.12f, 0.001f);
    scene.Run(0.5f);
    // The whole drop of 0.585 takes about 0.29 s. The exact value shows that the camera stops at
    // the limit instead of overshooting it.
    EXPECT_FLOAT_EQ(CameraHeight(player), 0.96f);
    const float crouchedFrom = player.transform().position().z;
    scene.Run(2.0f);
    // Half of 4.5 is 2.25, which makes 4.5 units in 2 s. Measuring starts after the camera has
    // settled.
    EXPECT_NEAR(player.transform().position().z - crouchedFrom, 4.5f, 0.2f);
    // The last message sent has to match the local state, or other players would see the wrong
    // pose.
    EXPECT_EQ(scene.network.SentNamed("ChangeMoveState").back().args[0].AsInt(), 2);

    scene.input.SetCrouchHeld(false);
    scene.Run(0.5f);
    EXPECT_EQ(player.moveState, 1);
    EXPECT_FLOAT_EQ(CameraHeight(player), 1.545f);

    // Letting go of the stick stops the body.
    scene.input.SetMove({});
    // Leaves a moment for the stop to reach the physics step before the resting position is taken.
    scene.Run(0.1f);
    const Vector3 stopped = player.transform().position();
    scene.Run(0.5f);
    EXPECT_NEAR(Distance(player.transform().position(), stopped), 0.0f, 0.01f);
    EXPECT_FALSE(player.IsFootStepPlaying());
    EXPECT_FALSE(player.footStepAudio->isPlaying());
}

TEST(FirstPersonPlayerTest, TurnsWithTheLookAndWalksWhereItFaces) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    scene.input.Look({90, 30});
    scene.engine.StepFrame(kFrame);
    // A yaw of 90 degrees turns the body from +z to +x.
    EXPECT_NEAR(player.transform().forward().x, 1.0f, 1e-4f);
    // The turn speed is the degrees turned in this frame divided by the frame time.
    EXPECT_NEAR(player.CurrentTurnSpeed(), 90 / kFrame, 1e-2f);
    // The pitch goes to the camera and not to the body: 30 degrees up gives a forward y of 0.5.
    EXPECT_NEAR(player.playerCamera->forward().y, std::sin(30 * kDegreesToRadians), 1e-4f);
    scene.input.SetMove({0, 1});
    scene.Run(1.0f);
    // A full second at 4.5 would reach 34.5. The looser limit still fails if the camera's pitch
    // shortens the step.
    EXPECT_GT(player.transform().position().x, 33.5f);
    EXPECT_NEAR(player.transform().position().z, -20.0f, 0.01f);
}

TEST(FirstPersonPlayerTest, WithoutItsOwnInputReadsTheRegisteredOne) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    // With no input of its own and none registered yet, the player must stand still, even though
    // the scene's stick is pushed.
    player.input = nullptr;
    scene.input.SetMove({0, 1});
    scene.Run(0.5f);
    const float z = player.transform().position().z;
    EXPECT_NEAR(z, -20.0f, 0.01f);
    ScriptedPlayerInput client;
    // Declared after the client, so at the end of the scope the registration goes first and does
    // not outlive the object it points to.
    ScopedService<PlayerInput> registered(&client);
    client.SetMove({0, 1});
    scene.Run(1.0f);
    EXPECT_NEAR(player.transform().position().z - z, 4.5f, 0.15f);
}

TEST(FirstPersonPlayerTest, FeedsTheTransformViewWithItsVelocityAndTurnSpeed) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    auto* view = player.gameObject().AddComponent<RoomTransformView>();
    // The view is attached after the spawn, so the player has to use this field as it is at each
    // step.
    player.m_TransformView = view;
    scene.input.SetMove({1, 0});
    scene.Run(0.5f);
    scene.input.Look({2, 0});
    scene.engine.StepFrame(kFrame);
    // The turn of a frame reaches the view at the next physics step.
    scene.engine.StepFrame(kFrame);
    ValueList values;
    view->Write(values);
    // The size is checked before entries 2 and 3 are read as velocity and turn speed.
    ASSERT_EQ(values.size(), RoomTransformView::kValueCount);
    const Vector3 velocity = values[2].AsVector3();
    // Walking sideways is as fast as walking forwards.
    EXPECT_NEAR(Horizontal(velocity).Magnitude(), 4.5f, 0.01f);
    EXPECT_NEAR(values[3].AsFloat(), 2 / kFrame, 0.01f);
}

TEST(FirstPersonPlayerTest, CannotPassAWallAndClimbsTheRampAndTheStairs) {
    struct Case {
        const char* name;
        Vector3 start;
        Vector2 move;
        float seconds;
    };
    const Case cases[] = {
        {"wall", {-3, 0.05f, 0}, {-1, 0}, 2.0f},
        {"ramp", {WalkableScene::kRampLane, 0.05f, 0}, {0, 1}, 1.6f},
        {"stairs", {WalkableScene::kStairsLane, 0.05f, 0}, {0, 1}, 1.6f},
    };
    // Every case builds its own scene, so position, input and velocity do not carry over from one
    // to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerScene scene;
        FPSPlayerController& player = scene.SpawnOnline(c.start);
        scene.input.SetMove(c.move);
        scene.Run(c.seconds);
        const Vector3 at = player.transform().position();
        // The start position picks the check. Comparing floats for equality works here because the
        // start values are copied from the same constants.
        if (c.start.x == -3) {
            EXPECT_GT(at.x, WalkableScene::kWallX + 0.05f);
        } else if (c.start.x == WalkableScene::kRampLane) {
            EXPECT_NEAR(at.y,
                        (at.z - WalkableScene::kRampStartZ) *
                            std::tan(WalkableScene::kRampDegrees * kDegreesToRadians),
                        0.12f);
            // The height formula also holds near the foot of the ramp, so this line proves that
            // the player climbed.
            EXPECT_GT(at.y, 1.0f);
        } else {
            EXPECT_NEAR(at.y, 1.5f, 0.05f);
        }
    }
}

TEST(FirstPersonPlayerTest, JumpsFromTheGroundOnlyAndLands) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    // The spawn point is 0.05 above the floor, and a jump needs ground contact first.
    scene.Run(0.2f);
    scene.input.PressJump();
    scene.engine.StepFrame(kFrame);
    EXPECT_EQ(scene.match.jumpSounds, 1);
    // A jump that really starts is announced to the network once; the sound is counted separately
    // because it also plays in the air.
    EXPECT_EQ(scene.Sent("ShowJumpUp"), 1);
    scene.Run(0.3f);
    const float high = player.transform().position().y;
    EXPECT_GT(high, 0.7f);
    // In the air the jump only plays its sound.
    scene.input.PressJump();
    scene.engine.StepFrame(kFrame);
    EXPECT_EQ(scene.match.jumpSounds, 2);
    EXPECT_EQ(scene.Sent("ShowJumpUp"), 1);
    // Long enough to come down. A press stored in the air would start a new jump on landing and
    // could spoil the checks below.
    scene.Run(1.0f);
    EXPECT_NEAR(player.transform().position().y, 0.0f, 0.05f);
    EXPECT_TRUE(player.rigi->isGrounded());
}

TEST(FirstPersonPlayerTest, SwitchesWeaponsAndTheLastChoiceOfAQuickSeriesIsInHand) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    // Lets the first weapon finish its raise, so the switch below starts from rest.
    scene.Run(0.7f);
    scene.input.SelectSlot(2);
    scene.engine.StepFrame(kFrame);
    // The choice takes effect within one frame, while showing and raising the model takes longer.
    EXPECT_EQ(player.GetCurrWeapon(), 2);
    EXPECT_EQ(player.weaponType, 2);
    EXPECT_EQ(player.GetScriptCurrWeapon(), player.ListWeapons[2]);
    scene.Run(0.7f);
    EXPECT_FALSE(IsShown(player, 1));
    EXPECT_TRUE(IsShown(player, 2));
    EXPECT_EQ(player.ListWeapons[2]->transform().localPosition().y, 0.0f);

    // The slot in hand again changes nothing.
    player.UseWeapon(2);
    // One message from the switch above. Sending the same slot again would add needless traffic
    // and restart the raise.
    EXPECT_EQ(scene.Sent("ChangeWeapon"), 1);

    // The choices come one frame apart, so each interrupts a switch still in progress. A delayed
    // step of an older switch must not show or hide a weapon afterwards.
    for (const int slot : {4, 3, 1, 4}) {
        scene.input.SelectSlot(slot);
        scene.engine.StepFrame(kFrame);
    }
    EXPECT_TRUE(scene.match.isSniperMode);
    // The weapon type is not the slot number: slot 4 turns on sniper mode but has type 1, the same
    // as the rifle after a switch.
    EXPECT_EQ(player.weaponType, 1);
    scene.input.SelectSlot(3);
    scene.engine.StepFrame(kFrame);
    EXPECT_FALSE(scene.match.isSniperMode);
    scene.Run(1.0f);
    EXPECT_EQ(player.GetCurrWeapon(), 3);
    EXPECT_EQ(player.weaponType, 3);
    // Exactly one weapon is visible, so the interrupted switches left no model behind.
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(IsShown(player, slot), slot == 3) << slot;
    // One for slot 2, four for the series and one for slot 3. Overtaken choices are sent too, and
    // the last message names the slot in hand.
    EXPECT_EQ(scene.Sent("ChangeWeapon"), 6);
    EXPECT_EQ(scene.network.SentNamed("ChangeWeapon").back().args[0].AsInt(), 3);
}

TEST(FirstPersonPlayerTest, AHealthPackIsTakenOnceAndOnlyWhenHurt) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({0, 0.05f, 2});
    scene.Run(3.1f);  // past spawn protection
    // At full health the pack stays.
    scene.input.SetMove({0, 1});
    // 4.5 * 1.2 is 5.4 units, from z = 2 to about 7.4, which takes the player across the pack.
    scene.Run(1.2f);
    scene.input.SetMove({});
    scene.Run(0.1f);
    // Without proof that the player went past the pack, finding it still there would show nothing.
    ASSERT_GT(player.transform().position().z, WalkableScene::kHealthPack.z + 0.5f);
    EXPECT_NE(scene.engine.Find("Item"), nullptr);
    EXPECT_EQ(scene.match.pickupSounds, 0);

    // The first argument is the damage and the second identifies the shooter.
    player.GetShot(60, 7);
    EXPECT_EQ(player.Hp(), 40);
    EXPECT_FLOAT_EQ(scene.hpBar->fillAmount(), 0.4f);
    // Drops the message about the damage, so the count below covers the healing alone.
    scene.network.ClearSent();
    scene.input.SetMove({0, -1});
    scene.Run(1.2f);
    EXPECT_EQ(player.Hp(), 100);
    EXPECT_FLOAT_EQ(scene.hpBar->fillAmount(), 1.0f);
    EXPECT_EQ(scene.engine.Find("Item"), nullptr);
    EXPECT_EQ(scene.match.pickupSounds, 1);
    // One message for one pack, even though the player stays in contact with it for several
    // frames.
    ASSERT_EQ(scene.Sent("UpdateNetworkHp"), 1);
    EXPECT_EQ(scene.network.SentNamed("UpdateNetworkHp")[0].args[0].AsInt(), 100);
}

TEST(FirstPersonPlayerTest, AnAmmunitionBoxIsTakenOnlyWhenAMagazineIsShort) {
    PlayerScene scene;
    scene.map.AddPickup("ItemBullet", {30, 0.5f, -15});
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -17});
    scene.input.SetMove({0, 1});
    // From z = -17 the player walks 4.5 units and crosses the box at -15 with full magazines.
    scene.Run(1.0f);
    EXPECT_NE(scene.engine.Find("ItemBullet"), nullptr);
    EXPECT_EQ(scene.match.pickupSounds, 0);

    WeaponBehaviour* rifle = player.ListWeapons[1];
    rifle->ReUpdateBullet(5, 60);
    // The rifle and the match's record are set together, because pickups and respawns rely on the
    // two agreeing.
    scene.match.UpdateBulletLeft(1, 5, 60);
    scene.input.SetMove({0, -1});
    scene.Run(1.0f);
    EXPECT_EQ(scene.engine.Find("ItemBullet"), nullptr);
    EXPECT_EQ(scene.match.pickupSounds, 1);
    EXPECT_EQ(rifle->bulletLeft, PlayerScene::kRifleMagazine);
    // The box fills the magazine without taking the rounds from the reserve, unlike a reload.
    EXPECT_EQ(rifle->bulletCapacity, 60);
    EXPECT_EQ(scene.match.GetBulletLeft(1).left, PlayerScene::kRifleMagazine);
}

TEST(FirstPersonPlayerTest, HealsToTheCapAndNotBeyond) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    // Hits during spawn protection are ignored, so the damage has to wait until it is over.
    scene.Run(3.1f);
    player.GetShot(50, 7);
    player.RestoreHp(30);
    EXPECT_EQ(player.Hp(), 80);
    player.RestoreHp(500);
    EXPECT_EQ(player.Hp(), 100);
    // A negative amount must not become a way to take health away.
    player.RestoreHp(-40);
    EXPECT_EQ(player.Hp(), 100);
    EXPECT_FLOAT_EQ(scene.hpBar->fillAmount(), 1.0f);
    const auto sent = scene.network.SentNamed("UpdateNetworkHp");
    // Two messages for three calls: the refused negative amount sends nothing. The second message
    // carries the capped 100 and not the 580 of the plain sum.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].args[0].AsInt(), 100);
}

TEST(FirstPersonPlayerTest, OnlineDeathRunsOnceAndTheBodyLeaves) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    player.GetShot(1000, 7);
    EXPECT_EQ(player.Hp(), 100);  // spawn protection
    scene.Run(3.1f);
    scene.input.SetMove({0, 1});
    player.GetShot(1000, 7);
    // This hit arrives in the same frame, before the body is removed. It must not open a second
    // panel or destroy the object again.
    player.GetShot(1000, 8);
    // State 100 marks a dead player, online and offline alike.
    EXPECT_EQ(player.State(), 100);
    EXPECT_EQ(scene.match.killedPanels, std::vector<std::int32_t>{7});
    EXPECT_EQ(scene.Sent("DestroyOnNetwork"), 1);
    // The removal takes effect while the engine runs, so the reference to the player must not be
    // used after this.
    scene.Run(0.3f);
    EXPECT_EQ(scene.engine.Find("FPSPlayer"), nullptr);
}

TEST(FirstPersonPlayerTest, OfflineDeathIsReportedOnceAndTheBodyTakesNoMoreInput) {
    PlayerScene scene;
    FPSPlayerOfflineController& player = scene.SpawnOffline({30, 0.05f, -20});
    // The offline player takes damage straight after the spawn, so no wait for protection is
    // needed here.
    player.GetHit(30, 5, {30, 0, -18});
    EXPECT_EQ(player.Hp(), 70);
    EXPECT_FLOAT_EQ(scene.hpBar->fillAmount(), 0.7f);
    scene.input.SetMove({0, 1});
    scene.Run(0.5f);
    player.GetHit(500, 6, {});
    player.GetHit(500, 7, {});
    // Damage beyond the remaining health stops at 0 and does not leave a negative value.
    EXPECT_EQ(player.Hp(), 0);
    EXPECT_EQ(player.State(), 100);
    EXPECT_EQ(scene.match.playerDeaths, std::vector<std::int32_t>{6});
    // The fatal hit still splatters, but the hit on the dead body does not.
    EXPECT_EQ(scene.match.bloodSplatters, (std::vector<std::int32_t>{5, 6}));
    // The stick is still pushed forward from before the death, so standing still from here on
    // shows that held input is ignored as well as new presses.
    scene.Run(0.2f);
    const Vector3 fallen = player.transform().position();
    scene.input.SelectSlot(2);
    scene.input.PressJump();
    scene.Run(1.0f);
    EXPECT_NEAR(Distance(player.transform().position(), fallen), 0.0f, 0.01f);
    EXPECT_EQ(player.GetCurrWeapon(), 1);
    EXPECT_EQ(scene.match.jumpSounds, 0);
    // The offline body stays in the world.
    EXPECT_NE(scene.engine.Find("FPSPlayerOffline"), nullptr);
}

TEST(FirstPersonPlayerTest, AmmunitionCarriesIntoTheNextLifeAndTheRifleReloads) {
    PlayerScene scene;
    FPSPlayerController& first = scene.SpawnOnline({30, 0.05f, -20});
    scene.Run(3.1f);
    first.GetShot(1000, 7);
    scene.Run(0.3f);
    // The match kept 7 rounds in the rifle and 50 in reserve.
    scene.match.UpdateBulletLeft(1, 7, 50);
    FPSPlayerController& second = scene.SpawnOnline({30, 0.05f, -20}, 1002);
    WeaponBehaviour* rifle = second.ListWeapons[1];
    // The new body takes its rounds from the match's record instead of starting with a full
    // magazine.
    EXPECT_EQ(rifle->bulletLeft, 7);
    EXPECT_EQ(rifle->bulletCapacity, 50);
    scene.Run(4.0f);  // the reload 0.2 s after creation has run its 3 s
    EXPECT_EQ(rifle->bulletLeft, PlayerScene::kRifleMagazine);
    // The reserve pays only for the rounds that were missing; the 7 already in the rifle are kept.
    EXPECT_EQ(rifle->bulletCapacity, 50 - (PlayerScene::kRifleMagazine - 7));
}

TEST(FirstPersonPlayerTest, TheGrenadeWaitsForProtectionThrowsOnceAndGivesTheWeaponBack) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    // An unchecked cast: it relies on the scene putting a CountingWeapon in the grenade slot.
    auto* grenade = static_cast<test::CountingWeapon*>(player.ListWeapons[0]);
    player.UseGrenade();
    // Throwing is refused while the player is still protected after the spawn.
    EXPECT_FALSE(player.isUsingGrenade);
    scene.Run(3.1f);
    scene.input.PressGrenade();
    scene.engine.StepFrame(kFrame);
    EXPECT_TRUE(player.isUsingGrenade);
    EXPECT_EQ(player.GetScriptCurrWeapon(), grenade);
    player.UseGrenade();  // ignored during the throw
    // Fire is held during the throw, when it must neither start the rifle nor throw a second
    // grenade.
    scene.input.SetFireHeld(true);
    scene.Run(0.6f);
    EXPECT_EQ(grenade->fires, 1);
    EXPECT_FALSE(player.ListWeapons[1]->IsShooting());
    scene.input.SetFireHeld(false);
    scene.Run(0.5f);
    // About 1.1 s after the press the cooldown has started, once, although UseGrenade was called
    // again during the throw.
    EXPECT_EQ(scene.match.grenadeCooldowns, 1);
    scene.Run(1.0f);
    EXPECT_FALSE(player.isUsingGrenade);
    // The weapon held before the throw comes back without a new slot choice.
    EXPECT_EQ(player.GetScriptCurrWeapon(), player.ListWeapons[1]);
    EXPECT_FALSE(IsShown(player, 0));
    EXPECT_EQ(grenade->fires, 1);
}

TEST(FirstPersonPlayerTest, TheCameraKickEndsWhereItStarted) {
    PlayerScene scene;
    FPSPlayerController& player = scene.SpawnOnline({30, 0.05f, -20});
    // Tilts the camera first, so a kick that returned to zero rotation instead of the player's own
    // aim would fail.
    scene.input.Look({0, 10});
    scene.engine.StepFrame(kFrame);
    const Vector3 position = player.playerCamera->localPosition();
    const Quaternion rotation = player.playerCamera->localRotation();
    player.ShakeCameraOnShot({0.12f, 0.02f, 0.007f, 0.001f});
    scene.engine.StepFrame(kFrame);
    // Shows that the kick moved the camera at all; otherwise the checks after it would pass with
    // no kick.
    EXPECT_GT(Angle(player.playerCamera->localRotation(), rotation), 0.1f);
    scene.Run(0.5f);
    EXPECT_NEAR(Distance(player.playerCamera->localPosition(), position), 0.0f, 1e-5f);
    EXPECT_NEAR(Angle(player.playerCamera->localRotation(), rotation), 0.0f, 1e-2f);
}

TEST(FirstPersonPlayerTest, OfflinePickupsAreAlwaysTaken) {
    PlayerScene scene;
    // The box lies on the same line as the health pack, so one walk of about 9 units from z = 2
    // crosses both.
    scene.map.AddPickup("ItemBullet", {0, 0.5f, 8});
    FPSPlayerOfflineController& player = scene.SpawnOffline({0, 0.05f, 2});
    // Only 10 rounds are left in reserve, so half of the full reserve is the larger value and is
    // the one expected below.
    player.ListWeapons[1]->ReUpdateBullet(30, 10);
    scene.input.SetMove({0, 1});
    scene.Run(2.0f);
    EXPECT_EQ(scene.engine.Find("Item"), nullptr);  // taken at full health
    EXPECT_EQ(scene.engine.Find("ItemBullet"), nullptr);
    EXPECT_EQ(scene.match.pickupSounds, 2);
    EXPECT_EQ(scene.match.ammunitionBoxesUsed, 1);
    // Reserve: the larger of what was left and half the full reserve.
    EXPECT_EQ(player.ListWeapons[1]->bulletCapacity, player.ListWeapons[1]->bulletCapacityTotal / 2);
    // The match's record has to follow the rifle, since the next life takes its rounds from there.
    EXPECT_EQ(scene.match.GetBulletLeft(1).capacity, player.ListWeapons[1]->bulletCapacityTotal / 2);
}

}  // namespace
}  // namespace sf
