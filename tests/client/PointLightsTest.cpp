// Which point lights light a frame: collected from the scene's Light components,
// and of those reaching into the view the nearest the eye, as many as allowed.
#include <gtest/gtest.h>

#include "client/PointLights.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf::test {
namespace {

TEST(PointLights, TheLitLightsAreTheNearestReachingIntoTheViewUpToTheLimit) {
    Engine engine;
    const auto lamp = [&engine](const char* name, Vector3 at, float intensity, float range) {
        GameObject& object = engine.CreateGameObject(name);
        object.transform().SetPosition(at);
        Light* light = object.AddComponent<Light>();
        light->color = {1, 0.5f, 0.25f, 1};
        light->intensity = intensity;
        light->range = range;
        return light;
    };
    lamp("Near", {0, 2, 5}, 2, 4);
    lamp("Middle", {0, 2, 20}, 1, 4);
    lamp("Far", {0, 2, 60}, 1, 4);
    lamp("Behind", {0, 2, -30}, 1, 4);   // out of view, its reach too
    lamp("Dark", {0, 2, 3}, 0, 4);       // no intensity: lights nothing
    lamp("NoReach", {0, 2, 3}, 1, 0);
    lamp("Off", {0, 2, 4}, 1, 4)->SetEnabled(false);
    lamp("Reaching", {0, 2, -3}, 1, 5);  // behind the eye, yet its light reaches in front
    // A lamp post carries its light at its foot; it shines from the bulb.
    GameObject& bulb = engine.CreateGameObject("Bulb");
    bulb.transform().SetParent(&lamp("Post", {3, 0, 10}, 1, 4)->transform(), false);
    bulb.transform().SetLocalPosition({0, 4, 0});
    bulb.AddComponent<MeshRenderer>()->material.isEmissive = true;
    GameObject& hidden = engine.CreateGameObject("Hidden");
    hidden.AddComponent<Light>();
    hidden.SetActive(false);
    engine.StepFrame(0.02f);

    std::vector<PointLight> lights;
    CollectPointLights(engine, lights);
    ASSERT_EQ(lights.size(), 6u);
    EXPECT_FLOAT_EQ(lights.front().color.g, 1.0f);  // colour times intensity
    const PointLight& post = lights.back();
    EXPECT_FLOAT_EQ(post.position.x, 3);
    EXPECT_FLOAT_EQ(post.position.y, 4);
    lights.pop_back();

    // Looking down +z from the origin.
    const Vector3 eye{0, 2, 0};
    const ViewPlanes view = ViewPlanes::Of(Matrix4::Perspective(60, 16.0f / 9, 0.3f, 200) *
                                           Matrix4::View(eye, Quaternion::Identity()));
    const auto names = [&](int limit) {
        std::vector<float> distances;
        for (const PointLight& light : ChoosePointLights(lights, view, eye, limit))
            distances.push_back(light.position.z);
        return distances;
    };
    EXPECT_EQ(names(8), (std::vector<float>{-3, 5, 20, 60}));
    EXPECT_EQ(names(2), (std::vector<float>{-3, 5}));
    EXPECT_TRUE(names(0).empty());
    EXPECT_EQ(names(100).size(), 4u);
}

}  // namespace
}  // namespace sf::test
