// A small map built in code for the navigation tests: a 40 x 40 floor, a wall
// along x = 0 with a 4 m gap at z 8..12, a ramp (a triangle mesh) up to a platform
// 1.5 m high, and a 2 m block with no way up. The Environment object holds the
// NavMeshSurface; its Start bakes on the first frame.
#pragma once

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"

namespace sf::test {

inline const Vector3 kWestOfWall{-5, 0, -5};
inline const Vector3 kEastOfWall{5, 0, -5};
inline const Vector3 kOnPlatform{10, 1.5f, -6};
inline const Vector3 kOnBlock{-12, 2, 12};

struct FixtureOptions {
    float gapCenterZ = 10;  // moving the gap changes the geometry (and the bake key)
};

inline GameObject& AddSolid(Engine& engine, const char* name, Vector3 position, CollisionShape shape,
                            int layer = kGroundLayer) {
    GameObject& object = engine.CreateGameObject(name);
    object.SetLayer(layer);
    object.SetTag("Ground");
    object.transform().SetPosition(position);
    object.AddComponent<Collider>(std::move(shape));
    return object;
}

inline CollisionShape Box(Vector3 size) { return CollisionShape::Box(size * 0.5f); }

inline NavMeshSurface& BuildFixtureScene(Engine& engine, FixtureOptions options = {}) {
    AddSolid(engine, "Floor", {0, -0.1f, 0}, Box({40, 0.2f, 40}));
    // Wall segments 0.4 thick and 3 high, from z = -20 to the gap and from the gap to z = 20.
    const float gapLow = options.gapCenterZ - 2, gapHigh = options.gapCenterZ + 2;
    AddSolid(engine, "WallSouth", {0, 1.5f, (-20 + gapLow) / 2}, Box({0.4f, 3, gapLow + 20}));
    AddSolid(engine, "WallNorth", {0, 1.5f, (gapHigh + 20) / 2}, Box({0.4f, 3, 20 - gapHigh}));
    // Ramp from z = -16 at the floor to z = -10 at 1.5 m, wound so its face looks up.
    AddSolid(engine, "Ramp", {10, 0, -13},
             CollisionShape::TriangleMesh({{-2, 0, -3}, {2, 0, -3}, {2, 1.5f, 3}, {-2, 1.5f, 3}},
                                          {0, 2, 1, 0, 3, 2}));
    AddSolid(engine, "Platform", {10, 0.75f, -7}, Box({4, 1.5f, 6}));
    AddSolid(engine, "Block", {-12, 1, 12}, Box({4, 2, 4}));
    // Not walkable: a trigger, a solid on another layer and a body with a Rigidbody never enter the bake.
    AddSolid(engine, "Decoration", {-10, 0.5f, -10}, Box({3, 1, 3}), kDefaultLayer);
    AddSolid(engine, "TriggerZone", {-10, 0.5f, 0}, Box({3, 1, 3}))
        .GetComponent<Collider>()
        ->SetIsTrigger(true);
    GameObject& environment = engine.CreateGameObject("Environment");
    return *environment.AddComponent<NavMeshSurface>();
}

}  // namespace sf::test
