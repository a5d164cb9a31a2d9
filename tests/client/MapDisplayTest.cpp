// Every map drawn for real from where a player first stands in it (its first
// spawn point, or the player start of a zombie map), at eye height, looking the
// way the point faces: the frame must show the map's surfaces in several
// colours, not one flat fill. Runs in its own copy of this binary under
// xvfb-run with software OpenGL; set SQUADFALL_MAP_PICTURES to a folder to keep
// the frames as PNG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace sf::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The camera pivot's standing height above the feet.
constexpr float kEyeHeight = 1.545f;
// Colours are told apart at 4 bits a channel; a colour counts when it fills this share of the frame.
constexpr int kChannelBits = 4;
constexpr double kSignificantShare = 0.005;
constexpr std::size_t kMinimumColours = 8;
constexpr std::size_t kMinimumGroundColours = 5;
constexpr double kLargestShareAllowed = 0.6;

const char* const kMapIds[] = {"Map_04", "Map_06",        "Map_08",        "Map_11",
                               "Map_15", "Map_16",        "Map_20",        "Map_21",
                               "Map_50", "Map_Zombie_01", "Map_Zombie_02", "Map_Zombie_03"};

// The drawing runs in the child that EveryMapDrawnUnderXvfb starts, in the offscreen GL context.
class MapOffscreen : public Offscreen, public ::testing::WithParamInterface<const char*> {};

// The first place a player stands: the first spawn point of team 1, else the player start.
GameObject* FirstStand(const std::vector<GameObject*>& roots) {
    for (const char* name : {"ListSpawPos1", "PlayerStartPos"}) {
        for (GameObject* root : roots) {
            if (root->name() != name) continue;
            if (root->transform().childCount() > 0) return &root->transform().GetChild(0)->gameObject();
            return root;
        }
    }
    return nullptr;
}

// Shares per colour (quantised), largest first, of the rows from firstRow down.
std::vector<double> ColourShares(const RgbaImage& image, int firstRow = 0) {
    std::map<std::uint32_t, std::size_t> counts;
    constexpr int shift = 8 - kChannelBits;
    for (std::size_t i = static_cast<std::size_t>(firstRow) * image.width * 4; i + 3 < image.pixels.size();
         i += 4) {
        const std::uint32_t key = static_cast<std::uint32_t>(image.pixels[i] >> shift) << (2 * kChannelBits) |
                                  static_cast<std::uint32_t>(image.pixels[i + 1] >> shift) << kChannelBits |
                                  static_cast<std::uint32_t>(image.pixels[i + 2] >> shift);
        ++counts[key];
    }
    const double total = static_cast<double>(image.width) * (image.height - firstRow);
    std::vector<double> shares;
    for (const auto& [key, count] : counts) shares.push_back(static_cast<double>(count) / total);
    std::sort(shares.rbegin(), shares.rend());
    return shares;
}

std::size_t SignificantCount(const std::vector<double>& shares) {
    return static_cast<std::size_t>(
        std::count_if(shares.begin(), shares.end(), [](double share) { return share >= kSignificantShare; }));
}

TEST_P(MapOffscreen, TheFirstSpawnPointSeesTheMapsSurfaces) {
    const std::string mapId = GetParam();
    Engine engine;
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    ObjectFileLoader loader(engine, registry);
    const std::vector<GameObject*> roots = loader.LoadIntoScene("Maps/" + mapId);
    ASSERT_FALSE(roots.empty());
    GameObject* stand = FirstStand(roots);
    ASSERT_NE(stand, nullptr) << "no spawn point or player start";
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    // Where the match puts the scene camera: on the player's eye, facing the way the point faces.
    camera->transform().SetPosition(stand->transform().position() + Vector3{0, kEyeHeight, 0});
    camera->transform().SetRotation(stand->transform().rotation());
    engine.StepFrame(0.02f);

    auto renderer = SceneRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    OffscreenTarget target(kWidth, kHeight);
    ASSERT_TRUE(target.isComplete());
    target.Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int drawn = renderer->Draw(engine, static_cast<float>(kWidth) / kHeight, {true, 2048, 1, 60});
    const RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    if (const char* folder = std::getenv("SQUADFALL_MAP_PICTURES")) {
        WritePngFile(std::filesystem::path(folder) / (mapId + ".png"), image);
    }

    const std::vector<double> shares = ColourShares(image);
    // The eye looks level, so the lower half is the map itself (ground, walls, props), not the sky.
    const std::vector<double> lowerShares = ColourShares(image, kHeight / 2);
    std::cout << "  " << mapId << ": " << drawn << " meshes in view, " << SignificantCount(shares)
              << " colours (" << SignificantCount(lowerShares) << " in the lower half), the largest "
              << static_cast<int>(shares.front() * 100) << "% of the frame\n";
    EXPECT_GT(drawn, 10) << "the view holds hardly any of the map";
    EXPECT_GE(SignificantCount(shares), kMinimumColours) << "the frame is nearly one flat colour";
    EXPECT_GE(SignificantCount(lowerShares), kMinimumGroundColours)
        << "the map's surfaces are one flat colour";
    EXPECT_LT(shares.front(), kLargestShareAllowed) << "one colour fills most of the frame";
}

INSTANTIATE_TEST_SUITE_P(Maps, MapOffscreen, ::testing::ValuesIn(kMapIds),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(MapDisplay, EveryMapDrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run = RunOffscreenSuiteUnderXvfb(
        {.filter = "Maps/MapOffscreen.*", .displaySpread = 11, .screen = "640x480x24"});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] " + std::to_string(std::size(kMapIds)) + " tests"), std::string::npos)
        << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("meshes in view") != std::string::npos) std::cout << line << "\n";
    }
}

}  // namespace
}  // namespace sf::test
