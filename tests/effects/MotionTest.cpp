// Props that move on their own: the spinning props' speeds scaled once by the
// first frame, the windmill turning by its speed each frame, and billboards
// turning to the main camera wherever it goes.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/Billboard.h"
#include "effects/DoRoze_commando_AutoRotate.h"
#include "effects/DoRoze_ranger_AutoRotate.h"
#include "effects/RotateWindMill.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Camera.h"

namespace sf::test {
namespace {

// Degrees the rotation turned about the local axis, from the angle between the quaternions.
float AngleDegrees(Quaternion a, Quaternion b) {
    const float dot = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::min(dot, 1.0f)) * 180 / 3.14159265f;
}

template <class Prop>
void ExpectFirstFrameScaling() {
    Engine engine;  // fixed steps of 0.02 s
    GameObject& object = engine.CreateGameObject("Fan");
    auto* prop = object.AddComponent<Prop>();
    prop->rotation_y = 100;
    engine.StepFrame(0.05f);
    EXPECT_NEAR(prop->rotation_y, 5, 1e-4f) << "scaled by the first frame's 0.05 s, once";
    const Quaternion before = object.transform().localRotation();
    engine.StepFrame(0.02f);  // one fixed step
    EXPECT_NEAR(AngleDegrees(before, object.transform().localRotation()), 5, 0.05f);
    engine.StepFrame(0.01f);
    engine.StepFrame(0.1f);
    EXPECT_NEAR(prop->rotation_y, 5, 1e-4f) << "later frames never rescale it";
}

TEST(SpinningPropTest, BothPropsScaleTheirSpeedsByTheFirstFrameOnlyAndTurnEachFixedStep) {
    ExpectFirstFrameScaling<DoRoze_commando_AutoRotate>();
    ExpectFirstFrameScaling<DoRoze_ranger_AutoRotate>();
}

TEST(RotateWindMillTest, TurnsBySpeedTimesFrameTimeAboutLocalZAndStopsWhenPaused) {
    Engine engine;
    GameObject& object = engine.CreateGameObject("Sails");
    object.transform().SetLocalEulerAngles({0, 90, 0});
    object.AddComponent<RotateWindMill>();  // 20 degrees per second
    engine.StepFrame(0.1f);
    Quaternion before = object.transform().localRotation();
    for (const float frame : {0.1f, 0.25f, 0.016f}) {
        engine.StepFrame(frame);
        const Quaternion after = object.transform().localRotation();
        EXPECT_NEAR(AngleDegrees(before, after), 20 * frame, 0.02f) << frame;
        // About the local Z axis: the sails' forward axis stays where it was.
        EXPECT_NEAR(Distance(before * Vector3{0, 0, 1}, after * Vector3{0, 0, 1}), 0, 1e-4f);
        before = after;
    }
    engine.SetTimeScale(0);
    engine.StepFrame(0.1f);
    EXPECT_NEAR(AngleDegrees(before, object.transform().localRotation()), 0, 1e-3f);
}

TEST(BillboardTest, FacesTheMainCameraEveryFrame) {
    Engine engine;
    GameObject& sign = engine.CreateGameObject("Sign");
    sign.transform().SetPosition({0, 2, 0});
    sign.AddComponent<Billboard>();
    engine.StepFrame(0.02f);  // no camera: nothing to face, nothing breaks

    GameObject& other = engine.CreateGameObject("Overview");
    other.AddComponent<Camera>();
    other.transform().SetPosition({-30, 2, 0});
    GameObject& main = engine.CreateGameObject("Eye");
    main.SetTag("MainCamera");
    main.AddComponent<Camera>();
    for (const Vector3 eye : {Vector3{10, 2, 0}, Vector3{0, 12, 5}, Vector3{-3, 0, -4}}) {
        main.transform().SetPosition(eye);
        engine.StepFrame(0.02f);
        const Vector3 forward = sign.transform().rotation() * Vector3{0, 0, 1};
        const Vector3 toEye = (eye - sign.transform().position()).Normalized();
        EXPECT_NEAR(Dot(forward, toEye), 1, 1e-4f) << "the tagged camera wins over the first one";
    }
}

}  // namespace
}  // namespace sf::test
