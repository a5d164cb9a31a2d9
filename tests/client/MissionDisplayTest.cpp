// Mission 101 on "Map_Zombie_01" drawn for real: the map, the offline player and
// the zombies come from data/ as the game builds them, the mission runs on a
// manual clock until its first wave walks toward the player, and the frame seen
// from the player's eye turned toward the nearest zombie must change where the
// zombies stand when they are taken away. Runs in its own copy of this binary
// under xvfb-run with software OpenGL; the frame is kept as
// build/screenshots/mission_zombies.png for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>

#include "FrameDifference.h"
#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "ShippedDataHub.h"
#include "app/application/GameComponentTypes.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "combat/FPSPlayerOfflineController.h"
#include "offline/GameOfflineController.h"
#include "offline/OfflineRandom.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough for the first wave to stand up and walk a few metres.
constexpr float kMissionSeconds = 14;
// Where the camera looks at the nearest zombie from, along the line to the player.
constexpr float kViewDistance = 5;

class MissionOffscreen : public Offscreen {};

RgbaImage DrawFrame(Engine& engine, SceneRenderer& renderer) {
    OffscreenTarget target(kWidth, kHeight);
    EXPECT_TRUE(target.isComplete());
    target.Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.Draw(engine, static_cast<float>(kWidth) / kHeight, {true, 2048, 1, 60});
    RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    return image;
}

double ChangedShare(const RgbaImage& a, const RgbaImage& b, int left, int top, int right, int bottom) {
    return ChangedPixelShare(a, b, left, top, right, bottom);
}

TEST_F(MissionOffscreen, TheFirstWaveWalksOnTheZombieMap) {
    OfflineRandom::Shared().Seed(4);
    const ShippedDataHub hub{"device-mission-display"};
    {
        Engine engine;
        const ComponentRegistry types = GameComponentTypes();
        ObjectFileLoader loader(engine, types);
        ASSERT_FALSE(loader.LoadIntoScene("Maps/Map_Zombie_01").empty());
        engine.StepFrame(kFrame);
        GameMaster::SetCurrMissionid(101);
        auto* game = engine.CreateGameObject("GameOfflineController").AddComponent<GameOfflineController>();
        engine.RunFor(kMissionSeconds, kFrame);
        const FPSPlayerOfflineController* player = game->PlayerBody();
        ASSERT_NE(player, nullptr);
        ASSERT_GE(game->currEnemyNumber, 3) << "the first wave has not come";

        GameObject* nearest = nullptr;
        float nearestDistance = std::numeric_limits<float>::max();
        const Vector3 eye = player->transform().position();
        for (const auto& entry : game->ListEnemies()) {
            GameObject* zombie = entry.Get();
            if (!zombie) continue;
            const float distance = Distance(zombie->transform().position(), eye);
            if (distance < nearestDistance) {
                nearest = zombie;
                nearestDistance = distance;
            }
        }
        ASSERT_NE(nearest, nullptr);
        // The scene camera rides on the player's eye; it is turned to face the zombie from a few metres.
        GameObject* camera = GameObject::FindWithTag("MainCamera");
        ASSERT_NE(camera, nullptr);
        const Vector3 zombieAt = nearest->transform().position();
        Vector3 toPlayer = eye - zombieAt;
        toPlayer.y = 0;
        toPlayer = toPlayer.SqrMagnitude() > 1e-4f ? toPlayer.Normalized() : Vector3::Forward();
        const Vector3 cameraAt = zombieAt + toPlayer * kViewDistance + Vector3{0, 1.5f, 0};
        camera->transform().SetPositionAndRotation(
            cameraAt, Quaternion::LookRotation(zombieAt + Vector3{0, 1.0f, 0} - cameraAt));

        auto renderer = SceneRenderer::Create();
        ASSERT_NE(renderer, nullptr);
        const RgbaImage withZombies = DrawFrame(engine, *renderer);
        const std::filesystem::path folder = std::filesystem::path(SQUADFALL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(WritePngFile(folder / "mission_zombies.png", withZombies));
        for (const auto& entry : game->ListEnemies()) {
            if (GameObject* zombie = entry.Get()) zombie->SetActive(false);
        }
        const RgbaImage empty = DrawFrame(engine, *renderer);
        EXPECT_TRUE(WritePngFile(folder / "mission_no_zombies.png", empty));
        // The nearest zombie stands in the middle third of the frame, about 5 m off.
        const double share =
            ChangedShare(empty, withZombies, kWidth / 3, kHeight / 6, 2 * kWidth / 3, kHeight);
        std::cout << "  the zombies change " << static_cast<int>(share * 100) << "% of the frame's middle\n";
        EXPECT_GT(share, 0.03) << "no zombie in view";
    }
}

}  // namespace

// Runs the drawing test above in a copy of this binary under xvfb-run.
TEST(MissionDisplay, DrawsZombiesOnAZombieMapUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "MissionOffscreen.*", .displaySpread = 17});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 1 test"), std::string::npos) << report;
}

}  // namespace sf::test
