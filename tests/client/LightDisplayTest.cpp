// Lamps light the surfaces around them, drawn for real in the offscreen GL context
// of the display tests (run under xvfb-run by Display.OffscreenDrawingUnderXvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "OffscreenContext.h"
#include "ScenePicture.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SceneEnvironment.h"

namespace sf::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A grey floor at dusk, seen from above, with a lamp hanging two metres over its middle.
class LampOverFloor {
public:
    LampOverFloor() {
        GameObject& eye = engine.CreateGameObject("Main Camera");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0, 12, -9});
        eye.transform().SetRotation(Quaternion::LookRotation(Vector3{0, 0, 1} - Vector3{0, 12, -9}));
        eye.AddComponent<Camera>();
        SceneEnvironment* dusk = engine.CreateGameObject("Environment").AddComponent<SceneEnvironment>();
        dusk->sunColor = {0.1f, 0.1f, 0.12f, 1};
        dusk->ambient = 0.08f;
        GameObject& floor = engine.CreateGameObject("Floor");
        floor.SetTag("Ground");
        MeshRenderer* floorMesh = floor.AddComponent<MeshRenderer>();
        floorMesh->size = {24, 0.2f, 24};
        floorMesh->material.color = {0.5f, 0.5f, 0.5f, 1};
        GameObject& lamp = engine.CreateGameObject("Lamp");
        lamp.transform().SetPosition({0, 2, 0});
        light = lamp.AddComponent<Light>();
        light->color = {1, 0.8f, 0.5f, 1};
        light->intensity = 1.5f;
        light->range = 6;
        engine.StepFrame(0.02f);
    }

    ScenePicture Draw(SceneRenderer& renderer, int pointLightLimit, const char* pictureName) {
        OffscreenTarget target(kWidth, kHeight);
        EXPECT_TRUE(target.isComplete());
        target.Bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.Draw(engine, static_cast<float>(kWidth) / kHeight, {}, pointLightLimit);
        const RgbaImage image = target.Read();
        OffscreenTarget::Unbind();
        if (const char* folder = std::getenv("SQUADFALL_LIGHT_PICTURES"))
            WritePngFile(std::filesystem::path(folder) / pictureName, image);
        return ScenePicture(image);
    }

    SceneView View() const {
        auto renderer = SceneRenderer::Create();
        renderer->Collect(engine);
        return renderer->ViewOf(engine, static_cast<float>(kWidth) / kHeight);
    }

    Engine engine;
    Light* light = nullptr;
};

TEST_F(Offscreen, ALampLightsTheFloorAroundItFadingToNothingAtItsRange) {
    LampOverFloor scene;
    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    const SceneView view = scene.View();
    const Vector3 under{0, 0.1f, 0}, near{2.5f, 0.1f, 0}, beyond{0, 0.1f, 8};

    const ScenePicture lit = scene.Draw(*renderer, 4, "lamp_lit.png");
    EXPECT_EQ(renderer->lastStats().pointLights, 1);
    // No lamps allowed (or the lamp switched off): the floor as the dusk alone lights it.
    const ScenePicture unlit = scene.Draw(*renderer, 0, "lamp_not_allowed.png");
    EXPECT_EQ(renderer->lastStats().pointLights, 0);
    scene.light->intensity = 0.5f;
    const ScenePicture dimmed = scene.Draw(*renderer, 4, "lamp_dimmed.png");
    scene.light->SetEnabled(false);
    const ScenePicture off = scene.Draw(*renderer, 4, "lamp_off.png");

    const int underLit = lit.At(view, under, 2).Sum(), nearLit = lit.At(view, near, 2).Sum();
    const int underUnlit = unlit.At(view, under, 2).Sum();
    std::cout << "  floor under the lamp: " << underLit << " lit, " << dimmed.At(view, under, 2).Sum()
              << " dimmed, " << underUnlit << " unlit; 2.5 m away " << nearLit << "\n";
    EXPECT_GT(underLit, underUnlit + 150);
    EXPECT_GT(nearLit, underUnlit + 40);
    EXPECT_LT(nearLit, underLit);  // falling off with distance
    EXPECT_GT(dimmed.At(view, under, 2).Sum(), underUnlit + 30);
    EXPECT_LT(dimmed.At(view, under, 2).Sum(), underLit);
    // The lamp's light is warm: red over blue where it falls.
    EXPECT_GT(lit.At(view, under, 2).r - lit.At(view, under, 2).b, 40);
    // Beyond its range and with it off, nothing changes.
    EXPECT_NEAR(lit.At(view, beyond, 2).Sum(), unlit.At(view, beyond, 2).Sum(), 3);
    EXPECT_NEAR(off.At(view, under, 2).Sum(), underUnlit, 3);
}

}  // namespace
}  // namespace sf::test
