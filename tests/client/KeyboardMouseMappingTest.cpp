// The desktop key map against a recording player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/KeyboardMouseMapping.h"
#include "client/PlayerInput.h"

namespace sf::test {
namespace {

class RecordingPlayer : public PlayerInput {
public:
    void Move(Vector2 deflection) override {
        calls.push_back("Move " + Text(deflection.x) + " " + Text(deflection.y));
    }
    void EndMove() override { calls.push_back("EndMove"); }
    void Look(float yaw, float pitch) override { calls.push_back("Look " + Text(yaw) + " " + Text(pitch)); }
    void Fire(bool isPressed) override { calls.push_back(isPressed ? "Fire" : "ReleaseFire"); }
    void Jump() override { calls.push_back("Jump"); }
    void Crouch(bool isCrouching) override { calls.push_back(isCrouching ? "Crouch" : "Stand"); }
    void Reload() override { calls.push_back("Reload"); }
    void SelectWeapon(int slot) override { calls.push_back("Weapon " + std::to_string(slot)); }
    void Zoom(bool isZoomed) override { calls.push_back(isZoomed ? "Zoom" : "Unzoom"); }

    static std::string Text(float value) { return std::to_string(static_cast<int>(value * 100)); }
    std::vector<std::string> calls;
};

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

TEST(KeyboardMouseMapping, KeysBecomePlayerCommandsOnTheNextFrame) {
    KeyboardMouseMapping mapping;
    RecordingPlayer player;
    mapping.HandleEvent(Key(SDLK_w, true), false);
    mapping.HandleEvent(Key(SDLK_d, true), false);
    mapping.HandleEvent(Key(SDLK_SPACE, true), false);
    mapping.HandleEvent(Key(SDLK_c, true), false);
    mapping.HandleEvent(Key(SDLK_r, true), false);
    mapping.HandleEvent(Key(SDLK_2, true), false);
    mapping.HandleEvent(Button(SDL_BUTTON_LEFT, true), false);
    mapping.HandleEvent(Button(SDL_BUTTON_RIGHT, true), false);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 10;
    motion.motion.yrel = -4;
    mapping.HandleEvent(motion, false);
    mapping.Apply(&player);
    // A diagonal is as fast as a straight line.
    const std::vector<std::string> expected{"Move 70 70", "Look 150 -60", "Fire",   "Zoom",
                                            "Jump",       "Crouch",       "Reload", "Weapon 2"};
    EXPECT_EQ(player.calls, expected);

    player.calls.clear();
    mapping.HandleEvent(Key(SDLK_w, false), false);
    mapping.HandleEvent(Key(SDLK_d, false), false);
    mapping.HandleEvent(Key(SDLK_c, true), false);
    mapping.HandleEvent(Button(SDL_BUTTON_LEFT, false), false);
    mapping.Apply(&player);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"EndMove", "ReleaseFire", "Stand"}));
    player.calls.clear();
    mapping.Apply(&player);
    EXPECT_TRUE(player.calls.empty()) << "nothing held, nothing sent";
}

TEST(KeyboardMouseMapping, NumberKeysAndTheWheelWalkTheWeaponSlots) {
    const int expectedSlots[] = {-1, 1, 2, 3, 4, 0, -1};
    for (int number = 0; number <= 6; ++number)
        EXPECT_EQ(KeyboardMouseMapping::SlotOfNumberKey(number), expectedSlots[number]);
    KeyboardMouseMapping mapping;
    RecordingPlayer player;
    mapping.HandleEvent(Wheel(-1), false);  // down: next weapon
    mapping.Apply(&player);
    mapping.HandleEvent(Wheel(1), false);
    mapping.HandleEvent(Wheel(1), false);  // two up in one frame: back past the rifle to the grenade
    mapping.Apply(&player);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"Weapon 2", "Weapon 0"}));
}

TEST(KeyboardMouseMapping, AClickOnAWidgetIsNoShotAndNoPlayerDropsTheFrame) {
    KeyboardMouseMapping mapping;
    RecordingPlayer player;
    mapping.HandleEvent(Button(SDL_BUTTON_LEFT, true), true);
    mapping.Apply(&player);
    EXPECT_TRUE(player.calls.empty());
    mapping.HandleEvent(Key(SDLK_r, true), false);
    mapping.Apply(nullptr);
    mapping.Apply(&player);
    EXPECT_TRUE(player.calls.empty()) << "a reload pressed with no body is not kept for the next one";
}

}  // namespace
}  // namespace sf::test
