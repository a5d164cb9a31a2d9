// The match HUD drawn as the client draws it: the panel of a running match on a
// 16:9 and a 21:9 screen, with the minimap and its dots, the ammo counter, the
// crosshair, the joystick and the buttons. Runs in a copy of this binary under
// xvfb-run; SQUADFALL_HUD_SCREENSHOTS names a folder to keep the pictures in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "ChildProcess.h"
#include "OffscreenContext.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/UiRenderer.h"
#include "match/ControlLayoutPlacement.h"
#include "match/MatchHud.h"
#include "match/MiniMap.h"
#include "match/ResultPresentation.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace sf::test {
namespace {

class HudOffscreen : public Offscreen {};

// The stored layout of a fresh install.
ControlLayout DefaultLayout() {
    return {{{1, 140, 415}, {1, 214, 223}, {2, -84, 495}, {2, -93, 399}, {2, -249, 224}, {2, -130, 88},
             {2, -305, 70}, {2, -94, 288}, {2, -227, 380}, {1, 124, -25}, {1, 95, -108}, {1, 332, -223},
             {2, -132, -105}, {1, 320, -24}}};
}

Color PixelAt(const RgbaImage& image, Vector2 canvasPoint, float scale) {
    // Canvas y is up; image rows are top first.
    const int x = static_cast<int>(canvasPoint.x * scale);
    const int y = image.height - 1 - static_cast<int>(canvasPoint.y * scale);
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at] / 255.0f, image.pixels[at + 1] / 255.0f, image.pixels[at + 2] / 255.0f, 1};
}

TEST_F(HudOffscreen, TheHudOfARunningMatch) {
    Engine engine;
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    ObjectFileLoader loader(engine, registry);
    GameObject* panel = engine.Instantiate(MatchHud::kPanelTemplate, {}, Quaternion::Identity());
    ASSERT_NE(panel, nullptr);
    panel->GetComponent<Canvas>()->followsDeviceScreen = false;
    const auto rect = [&engine](const std::string& name) {
        GameObject* object = engine.Find(name, true);
        return object ? object->GetComponent<RectTransform>() : nullptr;
    };
    ApplyControlLayout(DefaultLayout(), OnlineControlWidgets(), rect);
    // A match on Map_08: the player near the map centre, an enemy and a team mate.
    MiniMap map;
    map.SetCalibration(MiniMap::CalibrationFor("Map_08"));
    map.AddBody(2001, false);
    map.AddBody(3001, true);
    const Vector2 player{-60, 70};
    map.Update(0.1f, player, [](std::int32_t id) -> std::optional<Vector2> {
        return id == 2001 ? Vector2{-40, 90} : Vector2{-58, 64};
    });
    rect("MiniMap")->SetAnchoredPosition(map.PicturePosition(player));
    for (int i = 0; i < 2; ++i) {
        GameObject& dot = rect(i == 0 ? "Dot00" : "Dot01")->gameObject();
        dot.SetActive(true);
        dot.GetComponent<RectTransform>()->SetAnchoredPosition(map.Dots()[static_cast<std::size_t>(i)].position);
        dot.GetComponent<Image>()->color = i == 0 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
    }
    engine.Find("txtRifleBullet", true)->GetComponent<Label>()->SetText("17/130");
    engine.Find("txtUserCoin", true)->GetComponent<Label>()->SetText("1250");
    engine.Find("txtListChatMessage", true)->GetComponent<Label>()->SetText("Ann joined your team\nBob: go!\n");

    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    for (const Vector2 screen : {Vector2{1334, 750}, Vector2{1750, 750}}) {
        OffscreenTarget target(static_cast<int>(screen.x), static_cast<int>(screen.y));
        ASSERT_TRUE(target.isComplete());
        target.Bind();
        ui->Begin(screen);
        ui->DrawBackdrop({0.35f, 0.45f, 0.55f, 1}, {0.5f, 0.5f, 0.45f, 1});
        ui->DrawCanvases(engine);
        const RgbaImage image = target.Read();
        OffscreenTarget::Unbind();
        if (const char* folder = std::getenv("SQUADFALL_HUD_SCREENSHOTS")) {
            WritePngFile(std::filesystem::path(folder) /
                             ("hud_" + std::to_string(static_cast<int>(screen.x)) + ".png"),
                         image);
        }
        const float scale = panel->GetComponent<Canvas>()->scaleFactor();
        // The crosshair strokes are white; the enemy dot red, the team mate green.
        const Color stroke = PixelAt(image, rect("crossHairTop")->rect().center(), scale);
        EXPECT_GT(stroke.r + stroke.g + stroke.b, 2.7f) << screen.x;
        const Color enemy = PixelAt(image, rect("Dot00")->rect().center(), scale);
        EXPECT_GT(enemy.r, 0.8f) << screen.x;
        EXPECT_LT(enemy.g, 0.3f) << screen.x;
        const Color mate = PixelAt(image, rect("Dot01")->rect().center(), scale);
        EXPECT_GT(mate.g, 0.8f) << screen.x;
        EXPECT_LT(mate.r, 0.3f) << screen.x;
        // The joystick and the fire button sit on screen in their corners.
        for (const char* name : {"Joystick", "BtnFire", "MiniMapPanel", "imgUserHpBar"}) {
            const UiRect area = rect(name)->rect();
            EXPECT_TRUE(area.min.x >= 0 && area.max.x * scale <= screen.x + 0.5f) << name << " at " << screen.x;
        }
    }
}

TEST_F(HudOffscreen, TheVictoryPanelWithTwoStars) {
    Engine engine;
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    ObjectFileLoader loader(engine, registry);
    GameObject* panel = engine.Instantiate(MatchHud::kResultTemplate, {}, Quaternion::Identity());
    ASSERT_NE(panel, nullptr);
    panel->GetComponent<Canvas>()->followsDeviceScreen = false;
    engine.Find("PanelVictory", true)->SetActive(true);
    const auto label = [&engine](const std::string& name, const std::string& text) {
        engine.Find(name, true)->GetComponent<Label>()->SetText(text);
    };
    label("txtEnemyKilledWin", "6");
    label("txtHeadShotWin", "2");
    label("txtDeathWin", "3");
    // The whole script played out: two stars, the counts at their ends, the five-fold buttons.
    for (const ResultStep& step : ResultPresentation::Victory(2, 120, 27, 5)) {
        if (step.kind == ResultStep::Kind::ShowStar) engine.Find("imgStar" + std::to_string(step.value), true)->SetActive(true);
        if (step.kind == ResultStep::Kind::ShowExp) label("txtExpWin", std::to_string(step.value));
        if (step.kind == ResultStep::Kind::ShowCoin) label("txtCoinWin", std::to_string(step.value));
        if (step.kind == ResultStep::Kind::ShowButtons) {
            engine.Find("btnCloseWin", true)->SetActive(true);
            engine.Find(step.isFiveFold ? "btnCloseX5Win" : "btnCloseX2Win", true)->SetActive(true);
        }
    }
    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    const Vector2 screen{1334, 750};
    OffscreenTarget target(1334, 750);
    ASSERT_TRUE(target.isComplete());
    target.Bind();
    ui->Begin(screen);
    ui->DrawBackdrop({0.35f, 0.45f, 0.55f, 1}, {0.5f, 0.5f, 0.45f, 1});
    ui->DrawCanvases(engine);
    const RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    if (const char* folder = std::getenv("SQUADFALL_HUD_SCREENSHOTS"))
        WritePngFile(std::filesystem::path(folder) / "result_victory.png", image);
    const float scale = panel->GetComponent<Canvas>()->scaleFactor();
    const auto centre = [&engine](const std::string& name) {
        return engine.Find(name, true)->GetComponent<RectTransform>()->rect().center();
    };
    const Color first = PixelAt(image, centre("imgStar1"), scale);
    const Color third = PixelAt(image, centre("imgStar3"), scale);
    // Gold, whether the star picture or its flat colour is drawn.
    EXPECT_GT(first.r, 0.8f);
    EXPECT_GT(first.g, 0.5f);
    EXPECT_LT(first.b, first.g);
    EXPECT_LT(third.r, 0.4f) << "the third star stays dark";
}

}  // namespace

// Runs the drawing above in a copy of this binary under xvfb-run.
TEST(HudDisplay, DrawnUnderXvfb) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TemporaryFolder folder{"squadfall-hud"};
    const std::filesystem::path output = folder.Path() / "out.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    static std::atomic<int> runs{0};
    const int first = 100 + static_cast<int>((::getpid() * 11 + runs++ * 173) % 20000);
    std::vector<std::string> environment{std::string(kChildVariable) + "=1", "LIBGL_ALWAYS_SOFTWARE=1"};
    if (const char* keep = std::getenv("SQUADFALL_HUD_SCREENSHOTS"))
        environment.push_back(std::string("SQUADFALL_HUD_SCREENSHOTS=") + keep);
    ChildProcess child({"xvfb-run", "-a", "-n", std::to_string(first), "-s", "-screen 0 1280x720x24", self,
                        "--gtest_filter=HudOffscreen.*"},
                       output, environment);
    ASSERT_TRUE(child.IsStarted());
    const int status = child.Wait();
    const std::string report = ReadWholeFile(output);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 2 tests"), std::string::npos) << report;
}

}  // namespace sf::test
