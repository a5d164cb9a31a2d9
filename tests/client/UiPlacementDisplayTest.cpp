// Turned and clipped widgets drawn offscreen: the daily reward wheel turns about its
// pivot with its segments when its angle changes, and a scroll list shows only the
// rows inside its viewport. The drawing runs in a copy of this binary under xvfb-run
// (as the display tests do); SQUADFALL_UI_PICTURES=DIR keeps the frames as PNG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "CanvasPicture.h"
#include "HomeUiScene.h"
#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "client/PngFile.h"
#include "client/UiRenderer.h"
#include "home/HomeScene.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"

namespace sf::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

TEST(UiPlacementDisplay, TurnedAndClippedWidgetsDrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "UiPlacementOffscreen.*", .displaySpread = 17});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_EQ(report.find("[  FAILED  ]"), std::string::npos) << report;
    EXPECT_EQ(report.find("[  SKIPPED ]"), std::string::npos) << report;
}

struct Rgb {
    int r, g, b;
};

class UiPlacementOffscreen : public Offscreen {
protected:
    static GameObject& MakeCanvas(Engine& engine) { return MakeScreenCanvas(engine, kWidth, kHeight); }

    static RgbaImage Draw(Engine& engine, const char* pictureName) {
        auto ui = UiRenderer::Create();
        EXPECT_NE(ui, nullptr);
        if (!ui) return {};
        return DrawCanvasPicture(*ui, engine, {kWidth, kHeight}, Backdrop{{0, 0, 0, 1}, {0, 0, 0, 1}},
                                 "SQUADFALL_UI_PICTURES", pictureName);
    }

    // The colour at a canvas point (y up; canvas units are pixels here).
    static Rgb At(const RgbaImage& image, Vector2 point) {
        const int x = static_cast<int>(std::lround(point.x));
        const int y = kHeight - 1 - static_cast<int>(std::lround(point.y));
        const std::uint8_t* pixel = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
        return {pixel[0], pixel[1], pixel[2]};
    }

    static bool Near(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
    }
};

TEST_F(UiPlacementOffscreen, TheRewardWheelTurnsAboutItsPivot) {
    HomeUiScene scene(kWidth, kHeight);
    Engine& engine = scene.engine;
    GameObject* root = scene.Add("UI/Daily/DailyMission");
    ASSERT_NE(root, nullptr);
    GameObject* slot = engine.Find("PanelLuckySlot", true);
    GameObject* wheel = engine.Find("rectSpiner", true);
    GameObject* segment = engine.Find("Segment0", true);
    ASSERT_TRUE(slot && wheel && segment);
    slot->SetActive(true);
    engine.StepFrame(0.02f);

    const Vector2 pivot = wheel->GetComponent<RectTransform>()->pivotPosition();
    // A corner of the first segment's square, clear of its figure.
    const Vector2 sample = segment->GetComponent<RectTransform>()->rect().center() + Vector2{32, 32};
    const Color segmentColor = segment->GetComponent<Image>()->color;
    const Rgb expected{static_cast<int>(std::lround(segmentColor.r * 255)),
                       static_cast<int>(std::lround(segmentColor.g * 255)),
                       static_cast<int>(std::lround(segmentColor.b * 255))};

    wheel->transform().SetLocalEulerAngles({0, 0, 0});
    const RgbaImage still = Draw(engine, "wheel_at_0.png");
    ASSERT_EQ(still.width, kWidth);
    EXPECT_TRUE(Near(At(still, sample), expected));

    for (const float degrees : {60.0f, -135.0f}) {
        wheel->transform().SetLocalEulerAngles({0, 0, degrees});
        const RgbaImage turned = Draw(engine, degrees > 0 ? "wheel_at_60.png" : "wheel_at_-135.png");
        ASSERT_EQ(turned.width, kWidth);
        // The segment has gone from its place and shows where the turn about the pivot takes it.
        const float angle = degrees * 3.14159265f / 180;
        const Vector2 from = sample - pivot;
        const Vector2 to = pivot + Vector2{from.x * std::cos(angle) - from.y * std::sin(angle),
                                           from.x * std::sin(angle) + from.y * std::cos(angle)};
        EXPECT_FALSE(Near(At(turned, sample), expected)) << degrees;
        EXPECT_TRUE(Near(At(turned, to), expected)) << degrees;
        // The arrow above the wheel is not under it and stays put.
        const Vector2 arrow = engine.Find("rectArrow", true)->GetComponent<RectTransform>()->rect().center();
        EXPECT_TRUE(Near(At(turned, arrow), At(still, arrow))) << degrees;
    }
}

TEST_F(UiPlacementOffscreen, AScrollListShowsOnlyTheRowsInItsViewport) {
    Engine engine;
    GameObject& canvasObject = MakeCanvas(engine);
    GameObject& viewport = engine.CreateGameObject("List");
    viewport.transform().SetParent(&canvasObject.transform(), false);
    auto* viewportRect = viewport.AddComponent<RectTransform>();
    viewportRect->SetAnchoredPosition({0, 0});
    viewportRect->SetSizeDelta({400, 200});
    auto* list = viewport.AddComponent<ScrollList>();
    GameObject& content = engine.CreateGameObject("Content");
    content.transform().SetParent(&viewport.transform(), false);
    list->SetContent(content.AddComponent<RectTransform>());
    for (int row = 0; row < 6; ++row) {
        GameObject& item = engine.CreateGameObject("Row" + std::to_string(row));
        item.transform().SetParent(&content.transform(), false);
        item.AddComponent<RectTransform>()->SetSizeDelta({400, 90});
        item.AddComponent<Image>()->color = row % 2 ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
    }
    list->spacing = 10;
    list->SetNormalizedPosition(0.5f);
    engine.StepFrame(0.02f);

    const RgbaImage image = Draw(engine, "scroll_list_clipped.png");
    ASSERT_EQ(image.width, kWidth);
    const Rgb black{0, 0, 0};
    // The viewport spans y 260 to 460; rows reach far beyond both edges.
    int shownInside = 0;
    for (float y = 262; y < 460; y += 4) shownInside += Near(At(image, {640, y}), black) ? 0 : 1;
    EXPECT_GT(shownInside, 35);
    for (const float y : {250.0f, 200.0f, 120.0f, 470.0f, 520.0f, 600.0f})
        EXPECT_TRUE(Near(At(image, {640, y}), black)) << y;
    // Beside the list nothing shows either.
    EXPECT_TRUE(Near(At(image, {430, 360}), black));
}

}  // namespace
}  // namespace sf::test
