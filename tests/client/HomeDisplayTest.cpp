// The home drawn offscreen under xvfb-run with software OpenGL: the main page with
// the character stand and the profile strip, and the armory with a rifle's details,
// in English and in Thai. The pictures are kept in the build folder
// (screenshots/home_*.png) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "HomeOffscreenScene.h"
#include "OffscreenSuiteRun.h"
#include "home/HomeArmoryUI.h"

namespace sf::test {
namespace {

// Pixels of a box whose colour differs between two shots of the same size.
std::size_t ChangedPixels(const RgbaImage& a, const RgbaImage& b, int x0, int y0, int x1, int y1) {
    std::size_t changed = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
            changed += std::equal(&a.pixels[at], &a.pixels[at] + 3, &b.pixels[at]) ? 0 : 1;
        }
    }
    return changed;
}

class HomeOffscreen : public HomeOffscreenScene {
protected:
    HomeOffscreen() : HomeOffscreenScene("device-home-display") {}
};

TEST_F(HomeOffscreen, TheMainPageShowsTheStandAndTheProfileStrip) {
    for (const auto& [language, name, play] :
         {std::tuple{1, "home_english", "Play"}, std::tuple{12, "home_thai", "เล่น"}}) {
        StartHome(language);
        EXPECT_EQ(Text("txtUserName"), "Ranger");
        EXPECT_EQ(Text("txtUserCoin"), "2450");
        EXPECT_EQ(Text("btnBattle"), play);
        EXPECT_FALSE(engine->Find("CreateNameUI", true)->activeInHierarchy());
        const RgbaImage image = Shoot(name);
        // Image rows run top first: the strip sits top left, the stand in the middle.
        EXPECT_GT(Colours(image, 20, 20, 480, 130), 20u) << "no profile strip";
        EXPECT_GT(Colours(image, 440, 380, 840, 620), 20u) << "no lit stand";
        EXPECT_GT(Colours(image, 900, 600, 1270, 710), 10u) << "no play button";
    }
}

TEST_F(HomeOffscreen, TheArmoryShowsARiflesDetails) {
    for (const auto& [language, name] : {std::tuple{1, "armory_english"}, std::tuple{12, "armory_thai"}}) {
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnArmory"));
        HomeArmoryUI::staticScript->OnSelectItem(1, 1105);
        engine->StepFrame(0.02f);
        EXPECT_EQ(Text("txtItemName"), "G36 Tactical");
        EXPECT_NE(Text("txtItemInfo").find(Localize::translate("DAMAGE") + " = 27"), std::string::npos);
        const RgbaImage image = Shoot(name);
        EXPECT_GT(Colours(image, 20, 180, 440, 700), 20u) << "no item list";
        EXPECT_GT(Colours(image, 860, 100, 1260, 620), 20u) << "no details panel";
        // The close-up stands in the details' window: without it a good part of the window changes.
        ASSERT_NE(HomeArmoryUI::staticScript->closeUp(), nullptr);
        EXPECT_EQ(HomeArmoryUI::staticScript->closeUp()->name(), "weapon_tps_1105");
        engine->Find("DetailWeaponPos", true)->SetActive(false);
        const RgbaImage bare = Shoot(name + std::string("_bare"));
        EXPECT_GT(ChangedPixels(image, bare, 880, 330, 1260, 470), 2000u) << "no close-up in the details";
    }
}

}  // namespace

// Runs the drawing tests above in a copy of this binary under xvfb-run.
TEST(HomeDisplay, DrawsTheHomeAndTheArmoryUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "HomeOffscreen.*", .displaySpread = 13});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 2 tests"), std::string::npos) << report;
}

}  // namespace sf::test
