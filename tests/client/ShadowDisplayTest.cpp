// Shadows and quality levels drawn for real, in the offscreen GL context of
// the display tests (run under xvfb-run by Display.OffscreenDrawingUnderXvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "OffscreenContext.h"
#include "ScenePicture.h"
#include "client/FrameRenderer.h"
#include "client/OffscreenTarget.h"
#include "client/RenderQuality.h"
#include "client/SceneLook.h"
#include "client/SceneRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsSettings.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf::test {
namespace {

// Draws a crate hanging over a floor into offscreen targets and compares the colours at chosen
// world points. CrateOverFloor owns the engine and its objects; its Draw returns the frame and its
// View the matrices that turn a world point into a pixel of that frame. The shadow and dissolve
// tests draw a plain frame first and measure later ones against it, while the quality test checks
// the scene's size and where the floor lands in the window.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A crate hanging over a floor, seen from the side the sun's light goes toward.
class CrateOverFloor {
public:
    CrateOverFloor() {
        GameObject& eye = engine.CreateGameObject("Main Camera");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({3, 7, 7});
        eye.transform().SetRotation(Quaternion::LookRotation(Vector3{0.4f, 0.5f, 0.5f} - Vector3{3, 7, 7}));
        eye.AddComponent<Camera>();
        GameObject& floor = engine.CreateGameObject("Floor");
        floor.SetTag("Ground");
        MeshRenderer* floorMesh = floor.AddComponent<MeshRenderer>();
        // 0.2 thick and centred on y 0, so the floor's top is at 0.1, the height used by
        // ShadowMiddle and by the floor points in the tests.
        floorMesh->size = {16, 0.2f, 16};
        // Green is above blue, which is how the tests recognise floor; the cleared black has equal
        // channels and does not pass.
        floorMesh->material.color = {0.42f, 0.48f, 0.36f, 1};
        GameObject& crate = engine.CreateGameObject("Crate");
        crate.SetTag("Wood");
        crate.AddComponent<MeshRenderer>()->material.color = {0.55f, 0.38f, 0.22f, 1};
        crate.transform().SetPosition({0, 2, 0});
        engine.StepFrame(0.02f);
    }

    // Where the sun's ray through the crate's middle meets the floor's top.
    static Vector3 ShadowMiddle() {
        const Vector3 light = SceneLook::Daylight().sunDirection;
        const Vector3 middle{0, 2, 0};
        // Solves 2 + t * light.y = 0.1 for t. The light must point down: with a light.y of -0.5, t
        // is 1.9 / 0.5 = 3.8.
        return middle + light * ((middle.y - 0.1f) / -light.y);
    }

    ScenePicture Draw(SceneRenderer& renderer, const ShadowQuality& shadows) {
        OffscreenTarget target(kWidth, kHeight);
        // EXPECT and not ASSERT, because a fatal check needs a function that returns void.
        EXPECT_TRUE(target.isComplete());
        target.Bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Floor and crate. The dissolve test draws through here too, so the crate counts as one of
        // the two even at dissolve 1.
        EXPECT_EQ(renderer.Draw(engine, static_cast<float>(kWidth) / kHeight, shadows), 2);
        EXPECT_EQ(renderer.isLastDrawShadowed(), shadows.isOn);
        // Copies the pixels out while the target still exists; it is destroyed when this method
        // returns.
        ScenePicture picture(target.Read());
        OffscreenTarget::Unbind();
        return picture;
    }

    // Collects the scene with a renderer of its own, only to get the matrices. The aspect must be
    // that of the picture the view is used on, or world points land on the wrong columns.
    SceneView View(float aspect = static_cast<float>(kWidth) / kHeight) const {
        auto renderer = SceneRenderer::Create();
        renderer->Collect(engine);
        return renderer->ViewOf(engine, aspect);
    }

    MeshRenderer* Crate() const { return engine.Find("Crate")->GetComponent<MeshRenderer>(); }

    Engine engine;
};

TEST_F(Offscreen, ACrateShadowsTheFloorUnderItOnlyWithShadowsOnAtEveryQuality) {
    CrateOverFloor scene;
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const SceneView view = scene.View();
    const ScenePicture unshadowed = scene.Draw(*renderer, {});
    const Pixel floorUnder = unshadowed.At(view, CrateOverFloor::ShadowMiddle());
    // Guards the comparison below: if the crate hid this point or it fell off the floor, a darker
    // pixel would say nothing about shadows.
    ASSERT_GT(floorUnder.g, floorUnder.b) << "the point under the crate is not the floor";
    const Vector3 farFloor{-5, 0.1f, -4};
    const Vector3 crateTop{0, 2.5f, 0};

    for (const std::int32_t code :
         {GraphicsSettings::kQualityLow, GraphicsSettings::kQualityNormal, GraphicsSettings::kQualityHigh}) {
        SCOPED_TRACE("quality " + std::to_string(code));
        GraphicsSettings settings;
        settings.SetQuality(code);
        const ShadowQuality shadows = RenderQualityOf(settings, kWidth, kHeight).shadows;
        ASSERT_TRUE(shadows.isOn);
        const ScenePicture shadowed = scene.Draw(*renderer, shadows);
        const Pixel under = shadowed.At(view, CrateOverFloor::ShadowMiddle());
        std::cout << "  shadow under the crate (quality " << code << "): " << under.Sum() << " against "
                  << floorUnder.Sum() << " unshadowed\n";
        // At least a quarter darker: an unshadowed sum of 300 asks for less than 225.
        EXPECT_LT(under.Sum(), floorUnder.Sum() * 3 / 4);
        // Lit surfaces away from the crate keep their colour: no shadow acne.
        for (const Vector3 lit : {farFloor, crateTop}) {
            const Pixel before = unshadowed.At(view, lit);
            const Pixel after = shadowed.At(view, lit);
            // The tolerance is on the sum of three channels, so about 2 each.
            EXPECT_NEAR(after.Sum(), before.Sum(), 6) << "at " << lit.x << ", " << lit.y << ", " << lit.z;
        }
    }
}

TEST_F(Offscreen, AQualityChangeChangesTheSceneTargetAndStillFillsTheWindow) {
    CrateOverFloor scene;
    auto renderer = FrameRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    GraphicsSettings settings;
    settings.SetShadowOn(false);
    OffscreenTarget window(1280, 720);
    ASSERT_TRUE(window.isComplete());

    struct Case {
        std::int32_t code;
        int width, height;
    };
    // Low, high and low again, so the scene's size has to grow and then shrink with the same
    // renderer. At low, 720 lines become 540 and the width follows: 1280 * 540 / 720 = 960.
    for (const Case& expected :
         {Case{GraphicsSettings::kQualityLow, 960, 540}, Case{GraphicsSettings::kQualityHigh, 1280, 720},
          Case{GraphicsSettings::kQualityLow, 960, 540}}) {
        SCOPED_TRACE("quality " + std::to_string(expected.code));
        settings.SetQuality(expected.code);
        // Bound before the draw, since the finished frame is expected in this target and is read
        // from it below.
        window.Bind();
        renderer->Draw(scene.engine, {1280, 720}, settings);
        EXPECT_EQ(renderer->lastQuality().width, expected.width);
        EXPECT_EQ(renderer->lastQuality().height, expected.height);
        const ScenePicture picture(window.Read());
        OffscreenTarget::Unbind();
        // The scaled scene fills the window: the floor is where the window's own view puts it.
        const SceneView view = scene.View(1280.0f / 720.0f);
        for (const Vector3 floor :
             {CrateOverFloor::ShadowMiddle(), Vector3{-5, 0.1f, -4}, Vector3{6, 0.1f, 2}}) {
            const Pixel pixel = picture.At(view, floor);
            EXPECT_GT(pixel.g, pixel.b) << "no floor at " << floor.x << ", " << floor.z;
        }
    }
}

TEST_F(Offscreen, ADissolvedCrateIsNotDrawnAndAHalfDissolvedOneHasHoles) {
    CrateOverFloor scene;
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const SceneView view = scene.View();
    const Vector3 crateTop{0, 2.5f, 0};
    const ScenePicture whole = scene.Draw(*renderer, {});
    scene.Crate()->dissolve = 1;
    const ScenePicture gone = scene.Draw(*renderer, {});
    // Well above the distance of 6 that still counts as unchanged below.
    EXPECT_GT(ColorDistance(whole.At(view, crateTop), gone.At(view, crateTop)), 20)
        << "the floor shows where the crate was";
    // Half dissolved: some of the crate's top is gone and some is left.
    scene.Crate()->dissolve = 0.5f;
    const ScenePicture half = scene.Draw(*renderer, {});
    int kept = 0, holes = 0;
    // The crate's top reaches 0.5 each way, so the samples stay off its edges. The step of 0.1 is
    // not exact in a float, so rounding decides whether a row has eight or nine samples.
    for (float x = -0.4f; x <= 0.4f; x += 0.1f) {
        for (float z = -0.4f; z <= 0.4f; z += 0.1f) {
            const Vector3 point{x, 2.5f, z};
            (ColorDistance(half.At(view, point), whole.At(view, point)) <= 6 ? kept : holes) += 1;
        }
    }
    // Both counts are needed: no holes would mean the dissolve had no effect, and nothing kept
    // would mean the crate was gone altogether.
    EXPECT_GT(kept, 0);
    EXPECT_GT(holes, 0);
}

}  // namespace
}  // namespace sf::test
