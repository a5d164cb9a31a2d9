// The daily mission board drawn offscreen from its object files, in English and in
// Japanese: the rows' texts, progress and rewards must show as text on the board.
// The drawing runs in a copy of this binary under xvfb-run (as the display tests
// do); SQUADFALL_DAILY_PICTURES=DIR keeps the frames as PNG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "../daily/DailyHub.h"
#include "CanvasPicture.h"
#include "HomeUiScene.h"
#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "client/PngFile.h"
#include "client/UiRenderer.h"
#include "home/DailyRewardController.h"
#include "home/HomeScene.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionItem.h"
#include "session/DailyMissionSet.h"
#include "session/Localize.h"

namespace sf::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

TEST(DailyDisplay, BoardDrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "DailyOffscreen.*", .displaySpread = 13});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 3 tests"), std::string::npos) << report;
}

class DailyOffscreen : public Offscreen {
protected:
    // Draws the engine's canvases (over a dark backdrop when asked), keeps the frame
    // as a picture when SQUADFALL_DAILY_PICTURES names a folder, and returns it.
    static RgbaImage Draw(Engine& engine, bool withBackdrop, const char* pictureName) {
        auto ui = UiRenderer::Create();
        EXPECT_NE(ui, nullptr);
        if (!ui) return {};
        std::optional<Backdrop> backdrop;
        if (withBackdrop) backdrop = Backdrop{{0.05f, 0.07f, 0.1f, 1}, {0.02f, 0.03f, 0.05f, 1}};
        return DrawCanvasPicture(*ui, engine, {kWidth, kHeight}, backdrop, "SQUADFALL_DAILY_PICTURES",
                                 pictureName);
    }

    // Draws the board of a day's set in the given language; returns the frame.
    RgbaImage DrawBoard(int languageId, const char* pictureName) {
        EXPECT_FALSE(Localize::loadLanguage(languageId).has_value());
        DailyHub profile{12};
        profile.SetServerDay(kNoon);
        CheckCreateNewDailyMission();
        // Some progress, one mission done, one claimed.
        std::int32_t changed = 0;
        for (const auto& [id, state] : GameMaster::ListDailyMissionState()) {
            if (id == 1) continue;
            GameMaster::ChangeDailyMissionValue(id, changed == 0 ? 100 : 1);
            if (++changed == 3) break;
        }
        GameMaster::ChangeDailyMissionState(1, 3);
        GameMaster::SetDailyMissionActivityPoint(40);

        HomeUiScene scene(kWidth, kHeight);
        Engine& engine = scene.engine;
        GameObject* root = scene.Add("UI/Daily/DailyMission");
        EXPECT_NE(root, nullptr);
        if (root == nullptr) return {};
        auto* board = root->AddComponent<DailyMissionController>();
        engine.StepFrame(0.02f);
        board->InitDataToShow(true);
        engine.StepFrame(0.02f);

        return Draw(engine, true, pictureName);
    }

    // The seven-day panel offering day 3 after days 1 and 2 were claimed.
    RgbaImage DrawSevenDays() {
        EXPECT_FALSE(Localize::loadLanguage(1).has_value());
        DailyHub profile{12};
        GameMaster::SetRewardDay1(1);
        GameMaster::SetRewardDay2(1);
        HomeUiScene scene(kWidth, kHeight);
        Engine& engine = scene.engine;
        GameObject* root = scene.Add("UI/Daily/DailyReward");
        EXPECT_NE(root, nullptr);
        if (root == nullptr) return {};
        root->AddComponent<DailyRewardController>()->FillAndShowData(3);
        engine.StepFrame(0.02f);
        return Draw(engine, false, "daily_seven_days.png");
    }

    // Near-white pixels (text) in the band of the rows' descriptions.
    static std::size_t TextPixels(const RgbaImage& image, int left, int right, int top, int bottom) {
        std::size_t count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const std::uint8_t* pixel =
                    &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
                if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200) ++count;
            }
        }
        return count;
    }
};

TEST_F(DailyOffscreen, TheBoardShowsItsRowsInEnglish) {
    const RgbaImage image = DrawBoard(1, "daily_board_english.png");
    ASSERT_EQ(image.width, kWidth);
    // The description column of the first rows, below the activity bar.
    const std::size_t text = TextPixels(image, 90, 700, 100, 600);
    std::cout << "  English description pixels: " << text << "\n";
    EXPECT_GT(text, 3000u);
}

TEST_F(DailyOffscreen, TheBoardShowsItsRowsInJapanese) {
    const RgbaImage image = DrawBoard(3, "daily_board_japanese.png");
    ASSERT_EQ(image.width, kWidth);
    const std::size_t text = TextPixels(image, 90, 700, 100, 600);
    std::cout << "  Japanese description pixels: " << text << "\n";
    EXPECT_GT(text, 3000u);
}

TEST_F(DailyOffscreen, TheSevenDayPanelShowsItsTiles) {
    const RgbaImage image = DrawSevenDays();
    ASSERT_EQ(image.width, kWidth);
    // The tiles' reward labels sit across the middle of the screen.
    const std::size_t text = TextPixels(image, 150, 1130, 300, 420);
    std::cout << "  seven-day label pixels: " << text << "\n";
    EXPECT_GT(text, 300u);
}

}  // namespace
}  // namespace sf::test
