// The scripted input: held controls last, presses and turns are read once, and
// out-of-range or non-finite values never reach the player.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/ScriptedPlayerInput.h"

namespace sf {
namespace {

TEST(ScriptedPlayerInputTest, HeldControlsLastAndPressesAreReadOnce) {
    ScriptedPlayerInput input;
    input.SetMove({0.5f, 1});
    input.SetFireHeld(true);
    input.SetCrouchHeld(true);
    // Turns made between two reads add up: (10, -5) and (5, 0) are read as (15, -5).
    input.Look({10, -5});
    input.Look({5, 0});
    input.PressJump();
    input.PressReload();
    input.PressZoom();
    input.PressGrenade();
    input.SelectSlot(3);

    const PlayerInputFrame first = input.ReadFrame();
    EXPECT_EQ(first.move, (Vector2{0.5f, 1}));
    EXPECT_EQ(first.look, (Vector2{15, -5}));
    EXPECT_TRUE(first.isFireHeld && first.isCrouchHeld);
    EXPECT_TRUE(first.isJumpPressed && first.isReloadPressed && first.isZoomPressed &&
                first.isGrenadePressed);
    EXPECT_EQ(first.switchSlot, 3);

    // Nothing was set since the first read, so this frame shows which values persist (move, fire,
    // crouch) and which were used up (look, presses, slot).
    const PlayerInputFrame second = input.ReadFrame();
    EXPECT_EQ(second.move, (Vector2{0.5f, 1}));
    EXPECT_EQ(second.look, (Vector2{}));
    EXPECT_TRUE(second.isFireHeld && second.isCrouchHeld);
    EXPECT_FALSE(second.isJumpPressed || second.isReloadPressed || second.isZoomPressed ||
                 second.isGrenadePressed);
    EXPECT_EQ(second.switchSlot, PlayerInputFrame::kNoSlot);

    // Lets go of the held controls and also sets the movement back to zero.
    input.Release();
    const PlayerInputFrame released = input.ReadFrame();
    EXPECT_EQ(released.move, (Vector2{}));
    EXPECT_FALSE(released.isFireHeld || released.isCrouchHeld);
}

TEST(ScriptedPlayerInputTest, OutOfRangeAndNonFiniteValuesAreTamed) {
    ScriptedPlayerInput input;
    // Each axis is treated by itself: 3 is limited to 1, while NaN becomes 0.
    input.SetMove({3, NAN});
    // One infinite axis discards the whole turn. Had its finite y of 1 been kept, the sum below
    // would be (2, 3) instead of (2, 2).
    input.Look({INFINITY, 1});
    input.Look({2, 2});
    const PlayerInputFrame frame = input.ReadFrame();
    EXPECT_EQ(frame.move, (Vector2{1, 0}));
    EXPECT_EQ(frame.look, (Vector2{2, 2}));
}

}  // namespace
}  // namespace sf
