// The desktop key map, read as a first-person player reads its input.
#include <gtest/gtest.h>

#include "client/KeyboardMouseMapping.h"
#include "match/SniperScope.h"

namespace sf::test {
namespace {

SDL_Event Key(SDL_Keycode key, bool isDown) {
    SDL_Event event{};
    event.type = isDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event Button(Uint8 button, bool isDown) {
    SDL_Event event{};
    event.type = isDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    return event;
}

SDL_Event Wheel(int steps) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    return event;
}

TEST(KeyboardMouseMapping, KeysBecomeOneFrameOfCommands) {
    KeyboardMouseMapping mapping;
    for (const SDL_Keycode key : {SDLK_w, SDLK_d, SDLK_SPACE, SDLK_c, SDLK_r, SDLK_2, SDLK_g, SDLK_ESCAPE})
        mapping.HandleEvent(Key(key, true), false);
    mapping.HandleEvent(Button(SDL_BUTTON_LEFT, true), false);
    mapping.HandleEvent(Button(SDL_BUTTON_RIGHT, true), false);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 10;
    motion.motion.yrel = -4;  // the mouse moved up
    mapping.HandleEvent(motion, false);

    const PlayerInputFrame frame = mapping.ReadFrame();
    // A diagonal is as fast as a straight line.
    EXPECT_NEAR(frame.move.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(frame.move.y, 0.7071f, 1e-3f);
    EXPECT_NEAR(frame.look.x, 1.5f, 1e-4f);
    EXPECT_NEAR(frame.look.y, 0.6f, 1e-4f) << "moving the mouse up looks up";
    EXPECT_TRUE(frame.isFireHeld);
    EXPECT_TRUE(frame.isZoomPressed);
    EXPECT_TRUE(frame.isJumpPressed);
    EXPECT_TRUE(frame.isCrouchHeld);
    EXPECT_TRUE(frame.isReloadPressed);
    EXPECT_TRUE(frame.isGrenadePressed);
    EXPECT_TRUE(frame.isPausePressed);
    EXPECT_EQ(frame.switchSlot, 2);

    // Presses are edges; held controls stay until released.
    const PlayerInputFrame next = mapping.ReadFrame();
    EXPECT_FALSE(next.isJumpPressed || next.isReloadPressed || next.isZoomPressed || next.isGrenadePressed ||
                 next.isPausePressed);
    EXPECT_EQ(next.switchSlot, PlayerInputFrame::kNoSlot);
    EXPECT_EQ(next.look, (Vector2{0, 0}));
    EXPECT_TRUE(next.isFireHeld);
    EXPECT_TRUE(next.isCrouchHeld);

    mapping.HandleEvent(Key(SDLK_w, false), false);
    mapping.HandleEvent(Key(SDLK_d, false), false);
    mapping.HandleEvent(Key(SDLK_c, true), false);
    mapping.HandleEvent(Button(SDL_BUTTON_LEFT, false), false);
    const PlayerInputFrame released = mapping.ReadFrame();
    EXPECT_EQ(released.move, (Vector2{0, 0}));
    EXPECT_FALSE(released.isFireHeld);
    EXPECT_FALSE(released.isCrouchHeld) << "C again stands up";
}

TEST(KeyboardMouseMapping, TheLookSettingScalesTheMouseTurn) {
    // The scale the match hands over from the look setting and the scope:
    // the default 50 is the plain rate, 100 doubles it, the scope's divisor is three times as slow.
    const struct {
        float setting;
        bool isZoomed;
        float yawDegrees;  // for 10 pixels to the right
    } cases[] = {{50, false, 1.5f}, {100, false, 3.0f}, {150, true, 1.5f}, {15, true, 0.15f}};
    for (const auto& c : cases) {
        KeyboardMouseMapping mapping;
        PlayerInput& input = mapping;
        input.SetLookScale(SniperScope::LookScale(c.setting, c.isZoomed));
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = 10;
        mapping.HandleEvent(motion, false);
        EXPECT_NEAR(mapping.ReadFrame().look.x, c.yawDegrees, 1e-4f) << c.setting << (c.isZoomed ? " zoomed" : "");
    }
}

TEST(KeyboardMouseMapping, NumberKeysAndTheWheelWalkTheWeaponSlots) {
    const int expectedSlots[] = {-1, 1, 2, 3, 4, -1};
    for (int number = 0; number <= 5; ++number)
        EXPECT_EQ(KeyboardMouseMapping::SlotOfNumberKey(number), expectedSlots[number]);
    KeyboardMouseMapping mapping;
    mapping.HandleEvent(Wheel(-1), false);  // down: next weapon
    EXPECT_EQ(mapping.ReadFrame().switchSlot, 2);
    mapping.HandleEvent(Wheel(1), false);
    mapping.HandleEvent(Wheel(1), false);  // two up in one frame: past the rifle round to the sniper rifle
    EXPECT_EQ(mapping.ReadFrame().switchSlot, 4);
}

TEST(KeyboardMouseMapping, AClickOnAWidgetIsNoShotAndUnreadPressesAreDropped) {
    KeyboardMouseMapping mapping;
    mapping.HandleEvent(Button(SDL_BUTTON_LEFT, true), true);
    EXPECT_FALSE(mapping.ReadFrame().isFireHeld);
    mapping.HandleEvent(Key(SDLK_r, true), false);
    mapping.DropUnread();  // a new frame began and nobody read the last one
    EXPECT_FALSE(mapping.ReadFrame().isReloadPressed);
    mapping.DropUnread();
    EXPECT_TRUE(mapping.isDriving()) << "read during the last frame";
    mapping.DropUnread();
    EXPECT_FALSE(mapping.isDriving());
}

}  // namespace
}  // namespace sf::test
