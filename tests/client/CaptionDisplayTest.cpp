// The match HUD's pause and settings panels, the result panels, the home and the mission board
// drawn offscreen under xvfb-run in Japanese, Thai and Russian, for a person to check
// that the longer captions fit their buttons (kept as screenshots/captions_*.png).
// Each panel's captions are the loaded language's terms, not the English fallback.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ChildProcess.h"
#include "HomeOffscreenScene.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"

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
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TemporaryFolder folder{"squadfall-caption-display"};
    const std::filesystem::path output = folder.Path() / "out.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int first = 100 + static_cast<int>((::getpid() * 17) % 20000);
    ChildProcess child({"xvfb-run", "-a", "-n", std::to_string(first), "-s", "-screen 0 1280x720x24", self,
                        "--gtest_filter=CaptionOffscreen.*"},
                       output, {std::string(kChildVariable) + "=1", "LIBGL_ALWAYS_SOFTWARE=1"});
    ASSERT_TRUE(child.IsStarted());
    const int status = child.Wait();
    const std::string report = ReadWholeFile(output);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 1 test"), std::string::npos) << report;
}

}  // namespace sf::test
