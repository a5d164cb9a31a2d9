// A team battle on a shipped map drawn from one player's seat: three devices
// play on the in-process room hub, two of them walk into the first one's view,
// and the first device's frame must show their third-person bodies (built
// from the spawn calls, placed by the transform view) standing where they are.
// Runs in its own copy of this binary under xvfb-run with software OpenGL; set
// SQUADFALL_MATCH_PICTURES to a folder to keep the frames as PNG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "../match/MatchDevices.h"
#include "FrameDifference.h"
#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "ScenePicture.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "combat/FPSPlayerController.h"
#include "combat/TPSPlayerController.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace sf::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class MatchOffscreen : public Offscreen {
protected:
    // The viewer's frame, posed as the client poses it before drawing.
    RgbaImage Draw(Engine& engine, const std::string& pictureName, SceneView& view) {
        for (Animator* animator : engine.FindObjectsOfType<Animator>()) animator->ApplyPose();
        auto renderer = SceneRenderer::Create();
        if (!renderer) {
            ADD_FAILURE() << "no renderer";
            return {};
        }
        OffscreenTarget target(kWidth, kHeight);
        target.Bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Collect(engine);
        view = renderer->ViewOf(engine, static_cast<float>(kWidth) / kHeight);
        EXPECT_TRUE(view.hasCamera);
        renderer->Draw(view, {true, 2048, 1, 40});
        RgbaImage image = target.Read();
        OffscreenTarget::Unbind();
        if (const char* folder = std::getenv("SQUADFALL_MATCH_PICTURES"))
            WritePngFile(std::filesystem::path(folder) / (pictureName + ".png"), image);
        return image;
    }
};

// Share of pixels in the square of `radius` around `center` that differ clearly between two frames.
double ChangedAround(const RgbaImage& a, const RgbaImage& b, int centerX, int centerY, int radius) {
    return ChangedPixelShare(a, b, centerX - radius, centerY - radius, centerX + radius, centerY + radius);
}

TEST_F(MatchOffscreen, RemoteBodiesStandInTheViewersFrameWhereTheirPlayersAre) {
    MatchDevices match(kBattleModeTeam, "Map_04");
    MatchDevice& viewer = match.JoinAndLoad();
    MatchDevice& first = match.JoinAndLoad();
    MatchDevice& second = match.JoinAndLoad();
    match.StartAll();
    FPSPlayerController* own = viewer.controller->LocalPlayer();
    ASSERT_NE(own, nullptr);

    // Both walk up to stand 4 m in front of the viewer, side by side, facing it.
    const Transform& eye = *viewer.controller->sceneCamera;
    Vector3 ahead = eye.forward();
    ahead.y = 0;
    ahead = ahead.Normalized();
    const Vector3 right{ahead.z, 0, -ahead.x};
    const Vector3 feet = own->transform().position();
    const float facing = std::atan2(-ahead.x, -ahead.z) / kDegreesToRadians;
    struct Standing {
        MatchDevice* device;
        Vector3 at;
    };
    const Standing standing[] = {{&first, feet + ahead * 4.0f + right * 0.9f},
                                 {&second, feet + ahead * 4.0f - right * 0.9f}};
    for (const Standing& each : standing) {
        each.device->Activate();
        FPSPlayerController* body = each.device->controller->LocalPlayer();
        ASSERT_NE(body, nullptr);
        body->transform().SetPositionAndRotation(each.at, Quaternion::Euler(0, facing, 0));
    }
    match.Run(1.0f);
    viewer.Activate();

    std::vector<TPSPlayerController*> bodies;
    for (const Standing& each : standing) {
        TPSPlayerController* body = viewer.controller->FindRemoteBody(each.device->controller->playerId);
        ASSERT_NE(body, nullptr) << each.device->name << " " << each.device->controller->playerId << " among "
                                 << ::testing::PrintToString(viewer.controller->RemoteBodyIds());
        const Vector3 where = body->transform().position();
        std::cout << "  " << each.device->name << " stands at " << where.x << ", " << where.y << ", " << where.z
                  << " (its player at " << each.at.x << ", " << each.at.y << ", " << each.at.z << "), facing "
                  << body->transform().forward().x << ", " << body->transform().forward().z << " toward the viewer "
                  << -ahead.x << ", " << -ahead.z << "\n";
        EXPECT_LT((where - each.device->controller->LocalPlayer()->transform().position()).Magnitude(), 0.5f)
            << "the transform view did not bring the body to its player";
        bodies.push_back(body);
    }

    SceneView view;
    const RgbaImage shown = Draw(viewer.engine, "match_remote_bodies", view);
    for (TPSPlayerController* body : bodies) body->gameObject().SetActive(false);
    SceneView emptyView;
    const RgbaImage empty = Draw(viewer.engine, "match_remote_bodies_none", emptyView);
    for (TPSPlayerController* body : bodies) body->gameObject().SetActive(true);

    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // The chest, about 1.2 m above the feet, lands on the body's pixels.
        const Vector3 chest = bodies[i]->transform().position() + Vector3{0, 1.2f, 0};
        const Vector3 clip = (view.projection * view.view).TransformPoint(chest);
        const int x = static_cast<int>((clip.x * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((0.5f - clip.y * 0.5f) * kHeight);
        ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "body " << i << " is out of view";
        const double covered = ChangedAround(empty, shown, x, y, 10);
        std::cout << "  body " << i << " at pixel " << x << ", " << y << " covers " << covered * 100
                  << "% of the square around its chest\n";
        EXPECT_GT(covered, 0.3) << "body " << i << " does not show where it stands";
    }
}

TEST(MatchDisplay, RemoteBodiesDrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run = RunOffscreenSuiteUnderXvfb(
        {.filter = "MatchOffscreen.*", .displaySpread = 17, .screen = "640x480x24"});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 1 test"), std::string::npos) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("covers") != std::string::npos || line.find("stands at") != std::string::npos)
            std::cout << line << "\n";
    }
}

}  // namespace
}  // namespace sf::test
