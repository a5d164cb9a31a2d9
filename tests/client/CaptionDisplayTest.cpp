// The match HUD's pause and settings panels, the result panels, the home and the mission board
// drawn offscreen under xvfb-run in Japanese, Thai and Russian, for a person to check
// that the longer captions fit their buttons (kept as screenshots/captions_*.png).
// Each panel's captions are the loaded language's terms, not the English fallback.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "HomeOffscreenScene.h"
#include "OffscreenSuiteRun.h"

namespace sf::test {
namespace {

class CaptionOffscreen : public HomeOffscreenScene {
protected:
    CaptionOffscreen() : HomeOffscreenScene("device-caption-display") {}

    // A scene of only these object files, in the language of `language`.
    void StartScreens(int language, std::vector<std::string> paths) {
        ASSERT_FALSE(Localize::loadLanguage(language).has_value());
        loader.reset();
        engine.reset();
        engine = std::make_unique<Engine>();
        loader = std::make_unique<ObjectFileLoader>(*engine, registry);
        engine->SetBuildList({SceneDefinition{"Captions", [paths](Engine& built) {
                                                  for (const std::string& path : paths)
                                                      ObjectFileLoader::Of(built)->LoadIntoScene(path);
                                              }}});
        engine->LoadScene(0);
        for (int frame = 0; frame < 5; ++frame) engine->StepFrame(0.02f);
    }
    void Show(const char* name, bool isShown) {
        GameObject* panel = engine->Find(name, true);
        ASSERT_NE(panel, nullptr) << name;
        panel->SetActive(isShown);
        engine->StepFrame(0.02f);
    }
};

TEST_F(CaptionOffscreen, MatchPanelsAndTheMissionBoardInJapaneseThaiAndRussian) {
    const std::tuple<int, const char*> languages[] = {{3, "japanese"}, {12, "thai"}, {8, "russian"}};
    // A panel, one of its captions and that caption's key.
    const std::tuple<const char*, const char*, const char*> panels[] = {
        {"PanelGamePause", "btnExitGameLabel", "LEAVE_MATCH"},
        {"PanelSetting", "toggleAutoShot", "AUTO_SHOT"},
        {"PanelVictory", "txtHeadShotWinCaption", "RESULT_HEADSHOTS"},
        {"PanelFreeTrial", "btnNoThankFreeTrialGunLabel", "NO_THANKS"},
        {"PanelFriendInRoom", "FriendInRoomTitle", "PLAYERS_IN_MATCH"},
        {"PanelReloadRewardAds", "txtReloadRewardAds", "VIDEO_NOT_READY_MESSAGE"}};
    for (const auto& [language, languageName] : languages) {
        StartScreens(language, {"UI/Match/MatchHud", "UI/Match/MatchResult"});
        for (const auto& [panel, caption, key] : panels) {
            Show(panel, true);
            EXPECT_EQ(Text(caption), Localize::translate(key)) << languageName << " " << caption;
            EXPECT_NE(Text(caption), key) << languageName << " " << caption;
            Shoot(std::string("captions_") + languageName + "_" + panel);
            Show(panel, false);
        }
        StartHome(language);
        Shoot(std::string("captions_") + languageName + "_Home");
        HomeController::staticScript->OnClickStartZombie();
        for (int frame = 0; frame < 3; ++frame) engine->StepFrame(0.02f);
        EXPECT_EQ(Text("txtBtnMap1"), Localize::translate("MAP_RADIATION_ZONE")) << languageName;
        // The board's canvas learns the screen size on its first frame and is laid out on the next.
        Shoot(std::string("captions_") + languageName + "_MissionBoard");
        engine->StepFrame(0.02f);
        Shoot(std::string("captions_") + languageName + "_MissionBoard");
    }
}

}  // namespace

// Runs the drawing test above in a copy of this binary under xvfb-run.
TEST(CaptionDisplay, DrawsTheTranslatedPanelsUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "CaptionOffscreen.*", .displaySpread = 17});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 1 test"), std::string::npos) << report;
}

}  // namespace sf::test
