// A small walkable map built in code for the player tests: a floor whose top is
// y = 0 and, each in its own lane, a thin wall, a 20° ramp, a 60° slope, a
// staircase of 0.25 steps, a 0.6 ledge and a health pack. Every solid is a
// static box on the ground layer (10), tagged "Ground".
#pragma once

#include <string>

#include "base/Math.h"

namespace sf {
class Engine;
class GameObject;
}  // namespace sf

namespace sf::test {

struct WalkableScene {
    // The lanes, as x positions; each runs along +z from z = 0.
    static constexpr float kWallX = -5.0f;        // a thin wall across x, from z -3 to 3
    static constexpr float kRampLane = 10.0f;     // 20° ramp from z = 2
    static constexpr float kSteepLane = 20.0f;    // 60° slope from z = 2
    static constexpr float kStairsLane = -15.0f;  // six steps of 0.25 from z = 2, 0.5 deep
    static constexpr float kLedgeLane = -20.0f;   // one 0.6 ledge at z = 2
    static constexpr float kRampStartZ = 2.0f;
    static constexpr float kRampDegrees = 20.0f;
    static constexpr Vector3 kHealthPack{0, 0.5f, 5.0f};

    explicit WalkableScene(Engine& engine);

    GameObject& AddBox(const std::string& name, Vector3 center, Vector3 halfExtents,
                       Vector3 eulerDegrees = {});
    // A trigger box tagged `tag` (the pick-ups use "Item" and "ItemBullet").
    GameObject& AddPickup(const std::string& tag, Vector3 center);

    Engine& engine;
    GameObject* healthPack = nullptr;
};

}  // namespace sf::test
