// The battle, settings and profile pages and the control layout editor drawn offscreen under xvfb-run with software
// OpenGL, in English and in Japanese. The pictures are kept in the build folder
// (screenshots/battle_*.png, settings_*.png, profile_*.png, layout_editor_*.png) for a person to look at.
#include <gtest/gtest.h>

#include <tuple>

#include "HomeOffscreenScene.h"
#include "OffscreenSuiteRun.h"
#include "home/HomeBattleUI.h"
#include "home/HomeSettingUI.h"
#include "layout_editor/CustomUIControl.h"

namespace sf::test {
namespace {

class PagesOffscreen : public HomeOffscreenScene {
protected:
    PagesOffscreen() : HomeOffscreenScene("device-pages-display") {}
};

TEST_F(PagesOffscreen, TheBattlePageShowsTheMapsAndTheModes) {
    for (const auto& [language, name] : {std::tuple{1, "battle_english"}, std::tuple{3, "battle_japan"}}) {
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnBattle"));
        HomeBattleUI::staticScript->OnClickMap(2);
        engine->StepFrame(0.02f);
        EXPECT_EQ(Text("btnTeamActive"), Localize::translate("TEAM_BATTLE"));
        const RgbaImage image = Shoot(name);
        EXPECT_GT(Colours(image, 20, 150, 330, 560), 10u) << "no mode tabs";
        EXPECT_GT(Colours(image, 400, 150, 1200, 560), 40u) << "no map pictures";
    }
}

TEST_F(PagesOffscreen, TheSettingsPageShowsEveryControl) {
    for (const auto& [language, name] : {std::tuple{1, "settings_english"}, std::tuple{3, "settings_japan"}}) {
        GameMaster::SetSettingLanguage(language);
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnSetting"));
        engine->StepFrame(0.02f);
        EXPECT_EQ(Text("txtsliderSoundEffect"), Localize::translate("SOUND"));
        const RgbaImage image = Shoot(name);
        EXPECT_GT(Colours(image, 40, 120, 640, 560), 10u) << "no sliders and toggles";
        EXPECT_GT(Colours(image, 660, 120, 1240, 560), 10u) << "no switches and languages";
        // The recovery source choice over the page.
        ASSERT_TRUE(ClickButton(*engine, "btnRecoverAccount"));
        engine->StepFrame(0.02f);
        const RgbaImage recovery = Shoot(std::string(name) + "_recovery");
        EXPECT_GT(Colours(recovery, 400, 280, 880, 440), 5u) << "no recovery choice";
    }
}

TEST_F(PagesOffscreen, TheProfilePageShowsThePlayer) {
    for (const auto& [language, name] : {std::tuple{1, "profile_english"}, std::tuple{3, "profile_japan"}}) {
        GameMaster::SetSettingLanguage(language);
        GameMaster::SetTeamDrovikWinCount(12);
        GameMaster::SetUserId("104211");
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnProfile"));
        engine->StepFrame(0.02f);
        EXPECT_EQ(Text("txtTeamDrovikWin"), "12");
        EXPECT_EQ(Text("txtUserId"), "104211");
        EXPECT_EQ(Text("txtHpTitle"), Localize::translate("PROFILE_HP"));
        const RgbaImage image = Shoot(name);
        EXPECT_GT(Colours(image, 80, 160, 420, 420), 5u) << "no picture and link hint";
        EXPECT_GT(Colours(image, 760, 120, 1260, 640), 10u) << "no name, id and counts";
        // The main page's preview stands lit between the two columns.
        EXPECT_GT(Colours(image, 440, 380, 740, 620), 20u) << "no character on its stand";
    }
}

TEST_F(PagesOffscreen, TheLayoutEditorShowsAMovedControl) {
    for (const auto& [language, name] : {std::tuple{1, "layout_editor_english"}, std::tuple{3, "layout_editor_japan"}}) {
        GameMaster::SetSettingLanguage(language);
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnSetting"));
        ASSERT_TRUE(ClickButton(*engine, "btnOpenCustomUI"));
        engine->StepFrame(0.02f);
        ASSERT_NE(CustomUIControl::staticScript, nullptr);
        // fire1 moved from its right-hand corner to the left, beside the crouch button.
        CustomUIControl::staticScript->ControlRect(MatchControl::Fire1)->SetAnchoredPosition({-560, 140});
        engine->StepFrame(0.02f);
        EXPECT_EQ(Text("btnReset"), Localize::translate("LAYOUT_RESET"));
        const RgbaImage image = Shoot(name);
        // At 1280x720 the canvas scale is 720 / 750: fire1's centre is near (742, 586) from the top-left.
        EXPECT_GT(Colours(image, 702, 546, 782, 626), 3u) << "no moved fire button";
        EXPECT_GT(Colours(image, 420, 300, 860, 420), 10u) << "no tool bar";
    }
}

}  // namespace

// Runs the drawing tests above in a copy of this binary under xvfb-run.
TEST(PagesDisplay, DrawsTheHomePagesUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "PagesOffscreen.*", .displaySpread = 17, .displayOffset = 7});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 4 tests"), std::string::npos) << report;
}

}  // namespace sf::test
