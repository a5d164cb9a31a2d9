// The shipped bodies and weapons drawn for real: a body of each team stands lit
// in its team's colours and moves its limbs through a walk clip (posed with
// Animator::ApplyPose, as the client's frame renderer does), and a rifle
// shows in the first-person view at the lower right with the player's arms.
// Runs in its own copy of this binary under xvfb-run with software OpenGL; set
// SQUADFALL_BODY_PICTURES to a folder to keep the frames as PNG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "FrameDifference.h"
#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "app/application/GameComponentTypes.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "platform/animation/Animator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SceneEnvironment.h"

namespace sf::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kFrame = 0.02f;
// Must equal the number of BodyOffscreen tests. The parent searches the child's report for this
// count, so adding or removing a test means changing it here too.
constexpr int kChildTests = 5;

// The drawing runs in the child that BodiesDrawnUnderXvfb starts.
class BodyOffscreen : public Offscreen {
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before any scene is built. The registry is filled before the loader that uses
    // it is created.
    void SetUp() override {
        Offscreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registry = GameComponentTypes();
        loader = std::make_unique<ObjectFileLoader>(engine, registry);
        GameObject& light = engine.CreateGameObject("Environment");
        auto* environment = light.AddComponent<SceneEnvironment>();
        environment->sunDirection = {-0.4f, -1.0f, -0.6f};
        GameObject& ground = engine.CreateGameObject("Ground");
        auto* floor = ground.AddComponent<MeshRenderer>();
        floor->size = {12, 0.1f, 12};
        // The slab is 0.1 thick and centred 0.05 below zero, which puts its top at height 0, where
        // the bodies stand.
        floor->center = {0, -0.05f, 0};
        floor->material.color = {0.55f, 0.55f, 0.52f, 1};
        floor->material.pattern = SurfacePattern::Plain;
        camera = &engine.CreateGameObject("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
    }

    // Returns null when the template cannot be built, and the callers assert on that. The yaw is
    // in degrees, and the engine keeps the object until a test destroys it.
    GameObject* Build(const std::string& path, Vector3 position, float yaw) {
        GameObject* object = loader->BuildTemplate(path);
        if (object) object->transform().SetPositionAndRotation(position, Quaternion::Euler(0, yaw, 0));
        return object;
    }

    // Each picture first advances the engine by one frame of 0.02 seconds, so drawing also moves
    // the scene on. The fatal assertions of the test library cannot be used in a function that
    // returns a value, hence the added failure and the empty image.
    RgbaImage Draw(const std::string& pictureName) {
        engine.StepFrame(kFrame);
        auto renderer = SceneRenderer::Create();
        if (!renderer) {
            ADD_FAILURE() << "no renderer";
            return {};
        }
        OffscreenTarget target(kWidth, kHeight);
        target.Bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Draw(engine, static_cast<float>(kWidth) / kHeight, {true, 2048, 1, 40});
        // The pixels have to be read while the target is still bound.
        RgbaImage image = target.Read();
        OffscreenTarget::Unbind();
        // Pictures are kept only on request, and no check depends on the files.
        if (const char* folder = std::getenv("SQUADFALL_BODY_PICTURES"))
            WritePngFile(std::filesystem::path(folder) / (pictureName + ".png"), image);
        return image;
    }

    // The loader is declared after the engine and the registry it was given, so it is destroyed
    // before them.
    Engine engine;
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    GameObject* camera = nullptr;
};

struct Region {
    int left, top, right, bottom;  // pixels, right and bottom excluded
};

// Shares of a region's pixels that are clearly bluish and clearly reddish.
struct Tint {
    double blue = 0, red = 0;
};

Tint TintOf(const RgbaImage& image, Region region) {
    Tint tint;
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            // Rows follow one another with four bytes per pixel: in a 320 wide image, x 10 and y 2
            // start at byte (2 * 320 + 10) * 4 = 2600.
            const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
            // As an example, (40, 60, 120) counts as blue, since 120 exceeds 70 and 60 and the sum
            // is 220. A sky pixel of (150, 190, 240) sums to 580 and does not. (150, 60, 50)
            // counts as red.
            const int r = p[0], g = p[1], b = p[2];
            // The sky is bluish too, but bright and low in saturation next to the outfits.
            if (b > r + 30 && b > g && r + g + b < 420) tint.blue += 1;
            if (r > b + 40 && r > g + 20) tint.red += 1;
            ++count;
        }
    }
    // An empty region keeps both shares at zero instead of dividing by zero.
    if (count > 0) {
        tint.blue /= count;
        tint.red /= count;
    }
    return tint;
}

double ChangedShare(const RgbaImage& a, const RgbaImage& b, Region region) {
    return ChangedPixelShare(a, b, region.left, region.top, region.right, region.bottom);
}

constexpr Region kLeftHalf{0, 0, kWidth / 2, kHeight};
constexpr Region kRightHalf{kWidth / 2, 0, kWidth, kHeight};

TEST_F(BodyOffscreen, ABodyOfEachTeamStandsLitInItsColoursAndWalks) {
    // The camera stands in front of the two bodies, which face it.
    camera->transform().SetPositionAndRotation({0, 1.1f, 3.4f}, Quaternion::Euler(6, 180, 0));
    GameObject* police = Build("Prefabs/Characters/tps_3101", {0.55f, 0, 0}, 0);
    GameObject* gangster = Build("Prefabs/Characters/tps_3201", {-0.55f, 0, 0}, 0);
    ASSERT_NE(police, nullptr);
    ASSERT_NE(gangster, nullptr);
    for (GameObject* body : {police, gangster}) {
        // The path must match the bone names in the body template. The rifle hangs from the hand's
        // mount, so it follows the arm when the body is posed.
        Transform* hand = body->transform().Find("Hips/Spine/Chest/UpperArm.R/LowerArm.R/Hand.R/WeaponPos");
        ASSERT_NE(hand, nullptr);
        GameObject* rifle = loader->BuildTemplate("TPSWeapons/weapon_tps_1101");
        ASSERT_NE(rifle, nullptr);
        rifle->transform().SetParent(hand, false);
    }
    // Facing the camera (which looks down -z), the police body at +x shows on the left of the frame.
    const RgbaImage standing = Draw("bodies_standing");
    const Tint left = TintOf(standing, kLeftHalf);
    const Tint right = TintOf(standing, kRightHalf);
    // The parent test picks this line out of the child's report by the word before the colon, so
    // the labels have to stay the same in both places.
    std::cout << "  standing: left half " << left.blue * 100 << "% blue, " << left.red * 100
              << "% red; right half " << right.blue * 100 << "% blue, " << right.red * 100 << "% red\n";
    EXPECT_GT(left.blue, 0.03) << "the police outfit does not show in blue";
    EXPECT_GT(right.red, 0.02) << "the gangster outfit does not show in red";
    // The minimum shares alone would also pass if both outfits showed on both sides. Requiring
    // three times the other colour ties each team to its half of the frame.
    EXPECT_GT(left.blue, 3 * left.red);
    EXPECT_GT(right.red, 3 * right.blue);

    // Side on, so the legs and the raised arms show; then the joystick pushed forward.
    for (GameObject* body : {police, gangster}) body->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The picture to compare with, taken side on before the animator gets any speed.
    const RgbaImage profile = Draw("bodies_profile");
    for (GameObject* body : {police, gangster}) {
        auto* animator = body->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        animator->SetFloat("Speed", 1);
        animator->SetFloat("SpeedFWD", 1);
    }
    Transform* leg = police->transform().Find("Hips/UpperLeg.L");
    ASSERT_NE(leg, nullptr);
    // A copy of the rotation before the run, to compare with after posing.
    const Quaternion restingLeg = leg->localRotation();
    // 18 frames of 0.02 seconds give 0.36 seconds, time for the clip to carry the leg away from
    // its rest.
    for (int frame = 0; frame < 18; ++frame) engine.StepFrame(kFrame);
    // What FrameRenderer does before it draws; SceneRenderer alone does not pose.
    for (GameObject* body : {police, gangster}) body->GetComponent<Animator>()->ApplyPose();
    // Checking the bone before the picture separates two failures: here the animation did not
    // move, below the movement was not drawn.
    EXPECT_FALSE(leg->localRotation() == restingLeg) << "the run clip did not swing the leg";
    const RgbaImage walking = Draw("bodies_walking");
    const double moved = ChangedShare(profile, walking, {0, 0, kWidth, kHeight});
    std::cout << "  walking: " << moved * 100 << "% of the frame changed\n";
    EXPECT_GT(moved, 0.01) << "the pose does not show";
}

TEST_F(BodyOffscreen, EverySkinOfEachTeamStandsInItsPlaceInTheLine) {
    // Ten skins of a team side by side facing the camera: each must fill its own place in the line.
    camera->transform().SetPositionAndRotation({0, 1.0f, 6.5f}, Quaternion::Euler(4, 180, 0));
    // The same view with only the ground, so any pixel that differs later belongs to a body.
    const RgbaImage empty = Draw("bodies_none");
    // Ten places 0.9 apart span 8.1, so the line runs from 4.05 to -4.05 and is centred on the
    // camera.
    constexpr float kSpacing = 0.9f;
    // Metres across the frame at the line's distance, for a 60 degree vertical field of view.
    const float frameWidth = 2 * 6.5f * std::tan(30.0f * kDegreesToRadians) * kWidth / kHeight;
    for (int team = 0; team < 2; ++team) {
        std::vector<GameObject*> line;
        for (int i = 0; i < 10; ++i) {
            // The second team's ids lie 100 higher: team 1 with i 3 gives 3204.
            const int id = 3101 + team * 100 + i;
            GameObject* body =
                Build("Prefabs/Characters/tps_" + std::to_string(id), {4.05f - kSpacing * i, 0, 0}, 0);
            ASSERT_NE(body, nullptr) << id;
            line.push_back(body);
        }
        const RgbaImage image = Draw(team == 0 ? "bodies_team1" : "bodies_team2");
        for (int i = 0; i < 10; ++i) {
            // The camera looks down -z, so +x is on the frame's left.
            const int middle = static_cast<int>(kWidth / 2 - (4.05f - kSpacing * i) * kWidth / frameWidth);
            // 0.3 metres is 9 pixels to either side, while neighbours stand about 29 pixels apart.
            // The strips do not overlap, so a skin cannot pass on the strength of its neighbour.
            // The first one is centred on pixel 30 and covers 21 to 38.
            const int half = static_cast<int>(0.3f * kWidth / frameWidth);
            const double covered = ChangedShare(empty, image, {middle - half, 0, middle + half, kHeight});
            EXPECT_GT(covered, 0.1) << "skin " << 3101 + team * 100 + i << " hardly shows in its place";
        }
        // The second team stands in the same places, so bodies left from the first would hide a
        // skin that does not show.
        for (GameObject* body : line) engine.Destroy(*body);
    }
}

TEST_F(BodyOffscreen, ZombiesAndTheChickenStandOnTheGround) {
    camera->transform().SetPositionAndRotation({0, 1.0f, 5.0f}, Quaternion::Euler(5, 180, 0));
    const RgbaImage empty = Draw("creatures_none");
    const float xs[] = {2.4f, 1.2f, 0.0f, -1.2f, -2.4f};
    const char* const paths[] = {"Characters/Zombies/zombie_0001", "Characters/Zombies/zombie_0002",
                                 "Characters/Zombies/zombie_0003", "Characters/Zombies/zombie_0004",
                                 "Characters/Chicken"};
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(Build(paths[i], {xs[i], 0, 0}, i == 4 ? 200.0f : 0.0f), nullptr) << paths[i];
    const RgbaImage image = Draw("creatures");
    // At distance 5 the frame is about 7.7 metres wide, nearly 42 pixels a metre. The first zombie
    // at 2.4 is centred on pixel 60, and its strip reaches 12 pixels to either side.
    const float frameWidth = 2 * 5.0f * std::tan(30.0f * kDegreesToRadians) * kWidth / kHeight;
    for (int i = 0; i < 5; ++i) {
        const int middle = static_cast<int>(kWidth / 2 - xs[i] * kWidth / frameWidth);
        const int half = static_cast<int>(0.3f * kWidth / frameWidth);
        // The chicken fills far less of its strip. Of the 24 by 240 pixels, 1% is about 58,
        // against 576 asked of a zombie.
        EXPECT_GT(ChangedShare(empty, image, {middle - half, 0, middle + half, kHeight}), i == 4 ? 0.01 : 0.1)
            << paths[i] << " hardly shows";
    }
}

TEST_F(BodyOffscreen, APreviewHoldsItsWeaponAndTheCloseUpShowsOneSideOn) {
    camera->transform().SetPositionAndRotation({0, 1.1f, 2.6f}, Quaternion::Euler(5, 180, 0));
    // Serves as the background for both the preview and the close-up, as the camera does not move
    // between them.
    const RgbaImage empty = Draw("preview_none");
    GameObject* preview = Build("ProfilePlayer_3205", {0, 0, 0}, 30);
    ASSERT_NE(preview, nullptr);
    Transform* hand = preview->transform().Find("Hips/Spine/Chest/UpperArm.R/LowerArm.R/Hand.R/WeaponPos");
    ASSERT_NE(hand, nullptr);
    GameObject* weapon = loader->BuildTemplate("WeaponsHome/weapon_tps_1401");
    ASSERT_NE(weapon, nullptr);
    weapon->transform().SetParent(hand, false);
    // The animator needs a step before its pose is applied, and the pose must be applied before
    // drawing, because the scene renderer does not do it.
    engine.StepFrame(kFrame);
    preview->GetComponent<Animator>()->ApplyPose();
    const RgbaImage shown = Draw("preview_3205");
    EXPECT_GT(ChangedShare(empty, shown, {kWidth / 3, 0, 2 * kWidth / 3, kHeight}), 0.2);
    // The close-up is compared with the empty picture too, so the preview must be gone or its
    // pixels would count for the weapon.
    engine.Destroy(*preview);

    // The armory's close-up anchor: the model sits at the anchor, the muzzle to the right.
    GameObject* closeUp = Build("DetailWeapon/weapon_tps_1204", {0, 1.1f, 1.6f}, 0);
    ASSERT_NE(closeUp, nullptr);
    const RgbaImage detail = Draw("detail_1204");
    // The middle half of the width and middle third of the height, 160 by 80 pixels, so 15% means
    // 1920 changed pixels.
    const double middle =
        ChangedShare(empty, detail, {kWidth / 4, kHeight / 3, 3 * kWidth / 4, 2 * kHeight / 3});
    std::cout << "  close-up: the shotgun covers " << middle * 100 << "% of the middle of the frame\n";
    EXPECT_GT(middle, 0.15);
}

TEST_F(BodyOffscreen, ARifleShowsAtTheLowerRightOfTheFirstPersonView) {
    GameObject* player = Build("Prefabs/Player/FPSPlayer", {0, 0, 0}, 0);
    ASSERT_NE(player, nullptr);
    Transform* holder = player->transform().Find("CameraPos/WeaponOrder");
    ASSERT_NE(holder, nullptr);
    // The camera hangs from the player's own camera mount with its local position and rotation
    // cleared, so the view is the one the player would have.
    camera->transform().SetParent(player->transform().Find("CameraPos"), false);
    camera->transform().SetLocalPosition({});
    camera->transform().SetLocalRotation(Quaternion::Identity());
    // Taken after the camera and player are in place, so the rifle and what comes with it are the
    // only difference from the next picture.
    const RgbaImage empty = Draw("first_person_empty");
    GameObject* rifle = loader->BuildTemplate("Weapons/weapon_1101");
    ASSERT_NE(rifle, nullptr);
    rifle->transform().SetParent(holder, false);
    const RgbaImage armed = Draw("first_person_rifle");
    // Each quarter is 160 by 120 pixels. The two limits below work together: the weapon must be
    // large enough at the lower right and still leave the opposite corner almost free.
    const double lowerRight = ChangedShare(empty, armed, {kWidth / 2, kHeight / 2, kWidth, kHeight});
    const double upperLeft = ChangedShare(empty, armed, {0, 0, kWidth / 2, kHeight / 2});
    std::cout << "  first person: the rifle covers " << lowerRight * 100 << "% of the lower right quarter, "
              << upperLeft * 100 << "% of the upper left\n";
    EXPECT_GT(lowerRight, 0.12);
    EXPECT_LT(upperLeft, 0.02) << "the weapon blocks the view";
}

// The only test here that runs without a display of its own. It starts the drawing suite in a
// child process and judges it by exit status and report.
TEST(BodyDisplay, BodiesDrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run = RunOffscreenSuiteUnderXvfb(
        {.filter = "BodyOffscreen.*", .displaySpread = 13, .screen = "640x480x24"});
    // Status and report mean nothing if the child never started, so the test stops here.
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    // A zero status alone is not enough, as a run in which tests were skipped or none matched the
    // filter also ends with zero. The count shows that all five really passed.
    EXPECT_NE(report.find("[  PASSED  ] " + std::to_string(kChildTests) + " tests"), std::string::npos)
        << report;
    // The measured shares are repeated in the parent's output so they can be read on a passing run
    // as well. A new measurement needs its label added to this list.
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("standing:") != std::string::npos || line.find("walking:") != std::string::npos ||
            line.find("first person:") != std::string::npos || line.find("close-up:") != std::string::npos)
            std::cout << line << "\n";
    }
}

}  // namespace
}  // namespace sf::test
