// The touch controls with synthetic fingers: look fingers by id, the joystick
// and second fire button keep their fingers, two fingers do not add up, the
// pitch limits, the turn speed on a zero frame time, the buttons, and
// automatic fire within its range only.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/AutoFire.h"
#include "combat/TouchControls.h"

namespace sf {
namespace {

// The delta is not worked out from the position. Tests may pass a movement with an unchanged
// position, as the pitch test does, because the turn is taken from deltaPosition.
Touch Finger(int id, TouchPhase phase, Vector2 position, Vector2 delta = {}) {
    Touch touch;
    touch.fingerId = id;
    touch.phase = phase;
    touch.position = position;
    touch.deltaPosition = delta;
    return touch;
}

// The joystick contains the point (200, 200) and the second fire button (150, 550); the look
// fingers start at x = 800 or beyond, outside both. At sensitivity 1 a turn is the finger's
// movement times 0.35.
struct TouchControlsTest : ::testing::Test {
    TouchControlsTest() {
        controls.joystick = {{100, 100}, {300, 300}};
        controls.BtnFire2 = {{100, 500}, {200, 600}};
        controls.localSensitiviry = 1;
    }
    TouchControls controls;
};

TEST_F(TouchControlsTest, AFingerThatStartsOnTheJoystickNeverTurnsTheView) {
    controls.UpdateTouches({Finger(0, TouchPhase::Began, {200, 200})});
    // It slides off the joystick and on across the screen.
    for (int frame = 0; frame < 10; ++frame)
        controls.UpdateTouches({Finger(0, TouchPhase::Moved, {400.0f + 100 * frame, 200}, {100, 40})});
    // Where a finger began decides its role for as long as it stays down; its later positions do
    // not make it a look finger.
    EXPECT_FALSE(controls.IsLookFinger(0));
    const PlayerInputFrame frame = controls.ReadFrame();
    EXPECT_EQ(frame.look, Vector2{});
    // The same for the second fire button; a finger elsewhere does turn from its next move on.
    controls.UpdateTouches({Finger(1, TouchPhase::Began, {150, 550}), Finger(2, TouchPhase::Began, {900, 400})});
    EXPECT_EQ(controls.ReadFrame().look, Vector2{}) << "the first touch only marks the finger";
    // The fire button's finger moves 50 and the look finger 10. If the first were counted, its
    // larger movement would win, so the expected 3.5 shows that it is ignored.
    controls.UpdateTouches({Finger(1, TouchPhase::Moved, {300, 550}, {50, 0}), Finger(2, TouchPhase::Moved, {910, 400}, {10, 0})});
    EXPECT_FLOAT_EQ(controls.ReadFrame().look.x, 10 * 0.35f);
}

TEST_F(TouchControlsTest, TwoMovingFingersEachAxisFollowsTheLargerMovement) {
    controls.UpdateTouches({Finger(0, TouchPhase::Began, {800, 400}), Finger(3, TouchPhase::Began, {1000, 400})});
    // The axes are settled separately and by size, with the sign kept: sideways -30 beats 20 and
    // gives -10.5, where a sum would give -3.5; vertically 5 beats -2 and gives 1.75.
    controls.UpdateTouches({Finger(0, TouchPhase::Moved, {820, 405}, {20, 5}),
                            Finger(3, TouchPhase::Moved, {990, 390}, {-30, -2})});
    const PlayerInputFrame frame = controls.ReadFrame();
    EXPECT_FLOAT_EQ(frame.look.x, -30 * 0.35f) << "finger 3 moved more sideways; not added to finger 0";
    // Finger 0 moved more vertically: pitch change -0.35 * 5 (positive down), the player's look is up positive.
    EXPECT_FLOAT_EQ(frame.look.y, 5 * 0.35f);
    EXPECT_FLOAT_EQ(controls.Pitch(), -5 * 0.35f);
}

TEST_F(TouchControlsTest, PitchStaysInItsLimitsHoweverFarTheFingerDrags) {
    controls.localSensitiviry = 3;
    controls.UpdateTouches({Finger(0, TouchPhase::Began, {800, 400})});
    float lookedUp = 0;
    for (int frame = 0; frame < 50; ++frame) {
        // Even at sensitivity 1 this drag would turn 200 * 0.35 = 70, past the limit of 50 in a
        // single frame. The turn passed on must be the part that was really applied, or the
        // player's view would drift away from Pitch.
        controls.UpdateTouches({Finger(0, TouchPhase::Moved, {800, 400}, {0, 200})});
        lookedUp += controls.ReadFrame().look.y;
        // Checked in each frame, so an overshoot that is corrected a frame later is caught as
        // well.
        ASSERT_GE(controls.Pitch(), TouchControls::kPitchMin);
    }
    EXPECT_FLOAT_EQ(controls.Pitch(), -50);
    EXPECT_FLOAT_EQ(lookedUp, 50) << "the turns handed to the player add up to the limit";
    float lookedDown = 0;
    for (int frame = 0; frame < 50; ++frame) {
        controls.UpdateTouches({Finger(0, TouchPhase::Moved, {800, 400}, {0, -500})});
        lookedDown += controls.ReadFrame().look.y;
        ASSERT_LE(controls.Pitch(), TouchControls::kPitchMax);
    }
    EXPECT_FLOAT_EQ(controls.Pitch(), 30);
    // The way down starts at the upper limit, so the total is 50 + 30 = 80, negative because
    // looking down is negative for the player.
    EXPECT_FLOAT_EQ(lookedDown, -80);
}

TEST_F(TouchControlsTest, LookFingersEndAndEveryFingerGoneClearsThem) {
    controls.UpdateTouches({Finger(0, TouchPhase::Began, {800, 400}), Finger(7, TouchPhase::Began, {900, 400})});
    EXPECT_TRUE(controls.IsLookFinger(0));
    EXPECT_FALSE(controls.IsLookFinger(7)) << "only finger ids 0 to 4 are tracked";
    controls.UpdateTouches({Finger(0, TouchPhase::Ended, {800, 400})});
    EXPECT_FALSE(controls.IsLookFinger(0));
    controls.UpdateTouches({Finger(1, TouchPhase::Began, {800, 400})});
    // Finger 1 disappears without an Ended touch. The empty list must clear it, or a new touch
    // reusing the id would count as a look finger straight away.
    controls.UpdateTouches({});
    EXPECT_FALSE(controls.IsLookFinger(1));
    EXPECT_EQ(controls.ReadFrame().look, Vector2{}) << "no turn without movement, so the turn speed falls to 0";
}

TEST_F(TouchControlsTest, TurnSpeedIsGuardedAgainstAZeroFrameTime) {
    // The speed is the turn divided by the frame time, 3 / 0.02 = 150. A zero, negative or NaN
    // time and an infinite turn give 0, so no infinite or NaN value is passed on.
    EXPECT_FLOAT_EQ(TouchControls::TurnSpeed(3, 0.02f), 150);
    EXPECT_FLOAT_EQ(TouchControls::TurnSpeed(3, 0), 0);
    EXPECT_FLOAT_EQ(TouchControls::TurnSpeed(3, -0.01f), 0);
    EXPECT_FLOAT_EQ(TouchControls::TurnSpeed(3, std::nanf("")), 0);
    EXPECT_FLOAT_EQ(TouchControls::TurnSpeed(INFINITY, 0.02f), 0);
}

TEST_F(TouchControlsTest, ButtonsBecomeOneFrameOfCommands) {
    // The vertical 2.0 is cut to 1.0 while the 0.5 stays as it is: each axis is limited by itself
    // and the vector is not scaled as a whole.
    controls.HandleJoystick({0.5f, 2.0f});
    controls.OnClickFire();
    controls.OnClickReload();
    controls.OnClickJumpUp();
    controls.OnClickUseGrenade();
    controls.OnClickChangeMoveDownState();
    // Choosing slot 3 does three things: it queues the switch for the next frame, marks the
    // selected button and shortens the automatic fire range to the melee distance.
    controls.OnClickUseWeapon(3);
    PlayerInputFrame frame = controls.ReadFrame();
    EXPECT_EQ(frame.move, (Vector2{0.5f, 1.0f}));
    EXPECT_TRUE(frame.isFireHeld && frame.isReloadPressed && frame.isJumpPressed && frame.isGrenadePressed);
    EXPECT_TRUE(frame.isCrouchHeld);
    EXPECT_EQ(frame.switchSlot, 3);
    EXPECT_FALSE(controls.IsCrouchButtonShown());
    EXPECT_EQ(controls.SelectedWeaponSlot(), 3);
    EXPECT_FLOAT_EQ(controls.AutoFireState().WeaponDistance(), AutoFire::kMeleeDistance);

    // Presses are edges; held controls stay until released.
    frame = controls.ReadFrame();
    // ReadFrame hands out each press once and clears it, so it should be called once per simulated
    // frame; a second reader would miss the presses.
    EXPECT_FALSE(frame.isReloadPressed || frame.isJumpPressed || frame.isGrenadePressed);
    EXPECT_EQ(frame.switchSlot, PlayerInputFrame::kNoSlot);
    EXPECT_TRUE(frame.isFireHeld && frame.isCrouchHeld);
    controls.OnReleaseFire();
    controls.OnClickChangeMoveUpState();
    controls.EndMoveJoyStick(0);
    frame = controls.ReadFrame();
    EXPECT_FALSE(frame.isFireHeld || frame.isCrouchHeld);
    EXPECT_EQ(frame.move, Vector2{});

    // Another value passes to the body but changes no button.
    controls.OnClickUseWeapon(9);
    EXPECT_EQ(controls.ReadFrame().switchSlot, 9);
    EXPECT_EQ(controls.SelectedWeaponSlot(), 3);
    // The reset returns to slot 1 and also restores the crouch button and the long weapon range,
    // so the three cannot disagree after a respawn or restart.
    controls.ResetMoveState();
    EXPECT_EQ(controls.SelectedWeaponSlot(), 1);
    EXPECT_TRUE(controls.IsCrouchButtonShown());
    EXPECT_FLOAT_EQ(controls.AutoFireState().WeaponDistance(), AutoFire::kWeaponDistance);
}

// A target straight ahead at `distance`: the probe sees it when it reaches that far.
AutoFire::Probe TargetAt(float distance, std::string tag = "Enemy") {
    // Distance and tag are captured by value because the probe is used after this function has
    // returned. A target exactly at the reach still counts as seen.
    return [distance, tag](float reach) -> std::optional<std::string> {
        if (distance <= reach) return tag;
        return std::nullopt;
    };
}

TEST(AutoFireTest, FiresOnlyWithinTheWeaponsRange) {
    struct Case {
        std::int32_t slot;
        float distance;
        const char* tag;
        bool isFiring;
    };
    // The distances bracket each range: slot 3 fires at 1.5 but not at 3, slot 1 at 99 but not at
    // 101. The last two rows are well within range, so there the tag alone stops the fire.
    const Case cases[] = {{3, 3, "Enemy", false}, {3, 1.5f, "Enemy", true},    {1, 3, "Enemy", true},
                          {1, 99, "EnemyHead", true}, {1, 101, "Enemy", false}, {4, 50, "Chicken", true},
                          {1, 10, "Ground", false},   {1, 10, "Player", false}};
    for (const Case& c : cases) {
        TouchControls controls;
        controls.OnClickUseWeapon(c.slot);
        // Takes the slot press out first, so the frame read below shows the effect of automatic
        // fire and not the switch.
        controls.ReadFrame();
        const AutoFire::Action action = controls.UpdateAutoFire(0.016f, TargetAt(c.distance, c.tag));
        EXPECT_EQ(action == AutoFire::Action::Pull, c.isFiring) << "slot " << c.slot << " at " << c.distance;
        EXPECT_EQ(controls.ReadFrame().isFireHeld, c.isFiring);
        EXPECT_EQ(controls.IsCrosshairRed(), c.isFiring);
    }
}

// The timer adds up over calls: 0.14 s is still short of 0.15 s, so the lost target goes
// unnoticed, and 0.14 + 0.02 = 0.16 s triggers the release. After that 0.04 s is short of 0.045 s,
// and 0.05 s allows the next pull.
TEST(AutoFireTest, ProbesOnItsTimerReleasesOffTargetAndWhenSwitchedOff) {
    AutoFire fire;
    EXPECT_EQ(fire.Update(0.016f, TargetAt(10)), AutoFire::Action::Pull);
    // The next probe waits 0.15 s after a pull, then every 0.045 s.
    EXPECT_EQ(fire.Update(0.14f, TargetAt(1000)), AutoFire::Action::None);
    EXPECT_TRUE(fire.isAutoFire());
    EXPECT_EQ(fire.Update(0.02f, TargetAt(1000)), AutoFire::Action::Release);
    EXPECT_EQ(fire.Update(0.04f, TargetAt(10)), AutoFire::Action::None);
    EXPECT_EQ(fire.Update(0.01f, TargetAt(10)), AutoFire::Action::Pull);
    EXPECT_EQ(fire.SetEnabled(false), AutoFire::Action::Release) << "switching off releases the trigger at once";
    EXPECT_FALSE(fire.isAutoFire());
    // A full second is far beyond both probe intervals, so it is the switch and not the timer that
    // prevents a pull.
    EXPECT_EQ(fire.Update(1, TargetAt(10)), AutoFire::Action::None);
    // Switching on does not pull the trigger by itself; that is left to a later Update that finds
    // a target.
    EXPECT_EQ(fire.SetEnabled(true), AutoFire::Action::None);
}

}  // namespace
}  // namespace sf
