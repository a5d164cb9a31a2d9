// Flickering lamps and dissolving bodies: the flicker stays inside its bounds
// and follows the light it finds each frame (a missing light is said once);
// a dissolve grows to 1 and then holds until reset, on each body's own
// renderers only; the client draws both (glow and dissolve per instance).
#include <gtest/gtest.h>

#include <algorithm>

#include "client/MeshInstances.h"
#include "effects/DissolveControl.h"
#include "effects/Lightflicker.h"
#include "effects/PerlinNoise.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf::test {
namespace {

TEST(LightflickerTest, IntensityNeverLeavesItsBoundsAndReallyFlickers) {
    Engine engine;
    GameObject& lamp = engine.CreateGameObject("Lamp");
    auto* light = lamp.AddComponent<Light>();
    auto* flicker = lamp.AddComponent<Lightflicker>();
    // One frame runs first, so the component has started and updated before its random value is
    // read.
    engine.StepFrame(0.02f);
    EXPECT_GE(flicker->randomintensity, 0);
    EXPECT_LE(flicker->randomintensity, 6);
    // Both begin on the wrong side of the allowed range, so the first sample replaces them.
    float lowest = 10, highest = -10;
    for (int frame = 0; frame < 3000; ++frame) {
        // 3000 frames of 0.033 s are about 99 seconds of flicker; the assertions stop at the first
        // bad frame and print its number.
        engine.StepFrame(0.033f);
        ASSERT_GE(light->intensity, 0.5f) << frame;
        ASSERT_LE(light->intensity, 2.5f) << frame;
        lowest = std::min(lowest, light->intensity);
        highest = std::max(highest, light->intensity);
    }
    // A constant intensity would pass both bounds, so the spread must also cover at least a
    // quarter of the 2.0 wide range.
    EXPECT_GT(highest - lowest, 0.5f) << "it flickers, not just sits at one value";
}

TEST(LightflickerTest, NoiseStaysNearTheUnitRangeSoTheClampOnlyTrimsItsEdges) {
    float lowest = 10, highest = -10;
    // Perlin noise takes the same value at every whole-number lattice point, so the steps are
    // fractional to sample mostly between them.
    for (float x = 0; x < 6; x += 0.37f) {
        for (float y = 0; y < 100; y += 0.11f) {
            const float noise = PerlinNoise(x, y);
            lowest = std::min(lowest, noise);
            highest = std::max(highest, noise);
            // An exact comparison: the noise must depend on its two arguments alone, with no state
            // carried between calls.
            ASSERT_EQ(noise, PerlinNoise(x, y));
        }
    }
    EXPECT_GE(lowest, -0.05f);
    EXPECT_LE(highest, 1.05f);
    // The outer limits alone would accept a flat function, so the samples must also reach well
    // into the low and high parts of the range.
    EXPECT_LT(lowest, 0.3f);
    EXPECT_GT(highest, 0.7f);
}

TEST(LightflickerTest, AMissingLightMeansNoFlickerAndOneLogLineUntilOneAppears) {
    const LogCapture capture;
    Engine engine;
    GameObject& lamp = engine.CreateGameObject("CampLamp");
    auto* flicker = lamp.AddComponent<Lightflicker>();
    GameObject& bulb = engine.CreateGameObject("Bulb");
    // The flicker is pointed at another object that exists but has no Light yet, so the missing
    // part is the component and not the object.
    flicker->mylight = bulb.ref();
    // About fifty frames pass without a light, and they may add just one line between them.
    engine.RunFor(1, 0.02f);
    const auto lines = capture.Lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("has no light") != std::string::npos; }),
        1);
    // The light is fetched again each frame: one added later flickers at once.
    auto* light = bulb.AddComponent<Light>();
    // 100 is far outside the flicker bounds, so the value can be back in range after one frame
    // only if the flicker wrote it.
    light->intensity = 100;
    engine.StepFrame(0.02f);
    EXPECT_GE(light->intensity, 0.5f);
    EXPECT_LE(light->intensity, 2.5f);
    // A destroyed light object is a missing light again, not a dangling one.
    engine.Destroy(bulb);
    // Destruction takes effect at the end of a frame, so frames must run before the reference
    // reads null. The flicker keeps updating through them with its light gone.
    engine.RunFor(0.5f, 0.02f);
    EXPECT_EQ(flicker->mylight.Get(), nullptr);
}

TEST(LightTest, AnEmissiveLampGlowsByItsLightAndOtherRenderersDoNot) {
    Engine engine;
    GameObject& lamp = engine.CreateGameObject("Lamp");
    auto* bulb = lamp.AddComponent<MeshRenderer>();
    // Red is 1 so that the same renderer reads back as exactly 1 once it is no longer emissive.
    bulb->material = {{1, 0.8f, 0.6f, 1}, SurfacePattern::Plain, true};
    auto* light = lamp.AddComponent<Light>();
    // Starting below zero lets an intensity of 0 give a glow of 0 and still pass the strict
    // comparison.
    float previous = -1;
    // The glow must keep rising yet stay at or below 1, so it has to level off: 50 must still be
    // brighter than 2.5, which a plain cut at 1 would not give if 2.5 had already reached it.
    for (const float intensity : {0.0f, 0.5f, 1.0f, 2.5f, 50.0f}) {
        light->intensity = intensity;
        const float red = InstanceOf(*bulb)->color.r;
        EXPECT_GT(red, previous) << "brighter with intensity " << intensity;
        EXPECT_LE(red, 1);
        previous = red;
    }
    EXPECT_NEAR(Light::GlowOf(0), 0, 1e-6f);
    bulb->material.isEmissive = false;  // a lit surface is not a bulb
    EXPECT_EQ(InstanceOf(*bulb)->color.r, 1);
}

// A body of two renderers under one dissolve, and a second body of the same kind.
struct TwoBodies {
    // Members are initialised in the order they are declared, so the engine must come first, then
    // the objects, then the components added to them. It is also destroyed last.
    Engine engine;
    GameObject& body = engine.CreateGameObject("Zombie");
    GameObject& head = engine.CreateGameObject("Head");
    GameObject& other = engine.CreateGameObject("Zombie2");
    MeshRenderer* torso = body.AddComponent<MeshRenderer>();
    MeshRenderer* skull = head.AddComponent<MeshRenderer>();
    MeshRenderer* otherTorso = other.AddComponent<MeshRenderer>();
    DissolveControl* dissolve = body.AddComponent<DissolveControl>();
    TwoBodies() {
        // Being a child of the body is what puts the skull under its dissolve; the other body has
        // no such link.
        head.transform().SetParent(&body.transform());
        // At 2 per second a frame of 0.1 s adds 0.2, the step the checks below count in.
        dissolve->dissolveSpeed = 2;
        engine.StepFrame(0.02f);
    }
};

TEST(DissolveControlTest, GrowsToOneThenHoldsUntilResetOnItsOwnBodyOnly) {
    TwoBodies scene;
    scene.engine.RunFor(1, 0.1f);
    EXPECT_EQ(scene.torso->dissolve, 0) << "nothing before the start";
    scene.dissolve->StartDissolve();
    scene.engine.StepFrame(0.1f);
    EXPECT_NEAR(scene.dissolve->dissolveAmouht, 0.2f, 1e-5f);
    EXPECT_NEAR(scene.torso->dissolve, 0.2f, 1e-5f);
    EXPECT_NEAR(scene.skull->dissolve, 0.2f, 1e-5f) << "every renderer of the body";
    scene.engine.RunFor(0.45f, 0.15f);  // 0.2 + 3 x 0.3 overshoots to 1.1
    // The control keeps its raw sum, 1.1, while the value handed to the renderers is cut to 1.
    EXPECT_NEAR(scene.dissolve->dissolveAmouht, 1.1f, 1e-4f);
    EXPECT_EQ(scene.torso->dissolve, 1) << "drawn fully gone, never past it";

    // 0.5 serves as a marker, since a dissolve still writing would put it back to 1 within a
    // frame.
    scene.torso->dissolve = 0.5f;  // something else touched it: a finished dissolve writes nothing more
    scene.engine.RunFor(1, 0.1f);
    EXPECT_NEAR(scene.dissolve->dissolveAmouht, 1.1f, 1e-4f);
    EXPECT_EQ(scene.torso->dissolve, 0.5f);
    EXPECT_EQ(scene.otherTorso->dissolve, 0) << "another body of the same kind stays whole";

    // No frame runs between the reset and the checks, so the reset itself must write 0 to the
    // renderers.
    scene.dissolve->ResetDissolve();
    EXPECT_FALSE(scene.dissolve->bDissolve);
    EXPECT_EQ(scene.dissolve->dissolveAmouht, 0);
    EXPECT_EQ(scene.torso->dissolve, 0);
    EXPECT_EQ(scene.skull->dissolve, 0);
    scene.engine.RunFor(1, 0.1f);
    EXPECT_EQ(scene.torso->dissolve, 0) << "a reset body stays whole until started again";

    // The event arrives by method name. One frame gives 0.2 again, which also shows that the
    // amount restarted from 0.
    scene.body.GetComponent<DissolveControl>()->OnAnimationEvent("StartDissolve");
    scene.engine.StepFrame(0.1f);
    EXPECT_NEAR(scene.skull->dissolve, 0.2f, 1e-5f) << "animation events start it too";
}

TEST(DissolveControlTest, TheClientPacksEachInstancesDissolveAndAGoneBodyCastsNoShadow) {
    TwoBodies scene;
    scene.torso->dissolve = 0.5f;
    // This is a copy, so the later change to the torso leaves it as it was at one half.
    const MeshInstance half = *InstanceOf(*scene.torso);
    // The dissolve fills the bits from kDissolveShift up as 0 to 255. One half is 127.5 and must
    // round to 128, where cutting off the fraction would give 127.
    EXPECT_EQ(Pack(half).look >> PackedInstance::kDissolveShift, 128u);
    EXPECT_EQ(Pack(half).look & 255u, static_cast<unsigned>(half.pattern))
        << "the pattern bits are untouched";
    EXPECT_TRUE(half.castsShadows);
    scene.torso->dissolve = 1;
    EXPECT_EQ(Pack(*InstanceOf(*scene.torso)).look >> PackedInstance::kDissolveShift, 255u);
    // The shadow goes only when the body is wholly dissolved; the half-dissolved instance above
    // still casts one.
    EXPECT_FALSE(InstanceOf(*scene.torso)->castsShadows);
    EXPECT_EQ(Pack(*InstanceOf(*scene.otherTorso)).look >> PackedInstance::kDissolveShift, 0u);
}

}  // namespace
}  // namespace sf::test
