/*
 * Creates the map's static boxes and its pick-up in the engine as soon as the scene is
 * constructed. Solids go through AddBox, which gives them the ground tag and layer, while
 * AddPickup makes trigger boxes with a tag of their own. Sizes are half extents throughout.
 */
#include "WalkableScene.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"

namespace sf::test {

WalkableScene::WalkableScene(Engine& engine) : engine(engine) {
    AddBox("Floor", {0, -0.5f, 0}, {40, 0.5f, 40});
    AddBox("Wall", {kWallX, 1.5f, 0}, {0.05f, 1.5f, 3});

    // A slab of half thickness 0.1 tilted about x so its top rises along +z from
    // the floor at z = kRampStartZ.
    const auto addSlope = [this](const std::string& name, float lane, float degrees) {
        const float radians = degrees * kDegreesToRadians;
        const float halfLength = 4.0f;
        const float halfThickness = 0.1f;
        // Places the centre so that the lower edge of the top face, not of the slab's middle,
        // meets the floor at y = 0, z = kRampStartZ. The sine and cosine terms of halfThickness
        // make up for the tilted thickness.
        const Vector3 center{
            lane, halfLength * std::sin(radians) - halfThickness * std::cos(radians),
            kRampStartZ + halfLength * std::cos(radians) + halfThickness * std::sin(radians)};
        AddBox(name, center, {1.5f, halfThickness, halfLength}, {-degrees, 0, 0});
    };
    addSlope("Ramp", kRampLane, kRampDegrees);
    addSlope("Steep", kSteepLane, 60.0f);

    // Each box reaches from the floor to its top and back to z = 8, so later steps overlap earlier
    // ones. Step 0 is 0.25 high from z = 2; step 5 is 1.5 high from z = 4.5.
    for (int i = 0; i < 6; ++i) {
        const float top = 0.25f * static_cast<float>(i + 1);
        const float front = 2.0f + 0.5f * static_cast<float>(i);
        const float back = 8.0f;
        AddBox("Step" + std::to_string(i), {kStairsLane, top * 0.5f, (front + back) * 0.5f},
               {1.5f, top * 0.5f, (back - front) * 0.5f});
    }
    AddBox("Ledge", {kLedgeLane, 0.3f, 5.0f}, {1.5f, 0.3f, 3.0f});

    healthPack = &AddPickup("Item", kHealthPack);
}

GameObject& WalkableScene::AddBox(const std::string& name, Vector3 center, Vector3 halfExtents,
                                  Vector3 eulerDegrees) {
    GameObject& box = engine.CreateGameObject(name);
    box.SetTag("Ground");
    box.SetLayer(kGroundLayer);
    box.transform().SetPositionAndRotation(center, Quaternion::Euler(eulerDegrees));
    box.AddComponent<Collider>(CollisionShape::Box(halfExtents));
    return box;
}

GameObject& WalkableScene::AddPickup(const std::string& tag, Vector3 center) {
    GameObject& pickup = engine.CreateGameObject(tag);
    pickup.SetTag(tag);
    pickup.transform().SetPosition(center);
    pickup.AddComponent<Collider>(CollisionShape::Box({0.3f, 0.3f, 0.3f}), Vector3{}, true);
    return pickup;
}

}  // namespace sf::test
