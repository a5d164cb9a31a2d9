// The battle page and the settings page drawn offscreen under xvfb-run with software
// OpenGL, in English and in Japanese. The pictures are kept in the build folder
// (screenshots/battle_*.png, settings_*.png) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ChildProcess.h"
#include "HubTestSecrets.h"
#include "OffscreenContext.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "client/FrameRenderer.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "home/HomeBattleUI.h"
#include "home/HomeSettingUI.h"
#include "home/HomeController.h"
#include "home/HomeScene.h"
#include "offline/OfflineComponentTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/graphics/GraphicsSettings.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/WidgetLookup.h"
#include "session/GameMaster.h"
#include "session/LevelInfoTable.h"
#include "session/Localize.h"

namespace sf::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class PagesOffscreen : public Offscreen {
protected:
    void SetUp() override {
        Offscreen::SetUp();
        if (IsSkipped()) return;
        Services::Clear();
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);
        RegisterOfflineComponentTypes(registry);
        hub = std::make_unique<GameMaster>(
            store, GameMasterServices{"device-pages-display", HubTestSecrets(),
                                      [] { return std::int64_t{63900100800}; }, 7, &levels});
        GameMaster::Prefs()->SetString("user_name_random", "Player 4821");
        GameMaster::LoadUserData();
        GameMaster::SetUserName("Ranger");
        GameMaster::LoadItemInfo();
        GameMaster::LoadListUserItem();
        GameMaster::SetUserCoin(2450);
        GameMaster::SetUserExp(25);
        GameMaster::SetIsFirstRun(true);
    }
    void TearDown() override {
        loader.reset();
        engine.reset();
        hub.reset();
        Services::Clear();
        Offscreen::TearDown();
    }
    void StartHome(int language) {
        ASSERT_FALSE(Localize::loadLanguage(language).has_value());
        loader.reset();
        engine.reset();
        engine = std::make_unique<Engine>();
        loader = std::make_unique<ObjectFileLoader>(*engine, registry);
        engine->SetBuildList({HomeSceneDefinition()});
        engine->LoadScene(0);
        for (int frame = 0; frame < 10; ++frame) engine->StepFrame(0.02f);
    }
    // Draws a frame, keeps it as screenshots/<name>.png and returns it.
    RgbaImage Shoot(const std::string& name) {
        auto renderer = FrameRenderer::Create();
        EXPECT_NE(renderer, nullptr);
        OffscreenTarget target(kWidth, kHeight);
        EXPECT_TRUE(target.isComplete());
        target.Bind();
        renderer->Draw(*engine, {kWidth, kHeight}, GraphicsSettings{});
        RgbaImage image = FrameRenderer::ReadPixels({kWidth, kHeight});
        OffscreenTarget::Unbind();
        const std::filesystem::path folder = std::filesystem::path(SQUADFALL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(WritePngFile(folder / (name + ".png"), image));
        std::cout << "screenshot " << (folder / (name + ".png")).string() << "\n";
        return image;
    }
    static std::size_t Colours(const RgbaImage& image, int x0, int y0, int x1, int y1) {
        std::set<std::uint32_t> seen;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                seen.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
            }
        }
        return seen.size();
    }
    std::string Text(std::string_view name) const {
        const GameObject* object = engine->Find(name, true);
        const Label* label = object != nullptr ? object->GetComponent<Label>() : nullptr;
        return label != nullptr ? label->text() : std::string();
    }

    MemoryPreferenceStore store;
    LevelInfoTable levels = LevelInfoTable::Load(std::filesystem::path(SQUADFALL_DATA_DIR) / "Level");
    ComponentRegistry registry;
    std::unique_ptr<GameMaster> hub;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ObjectFileLoader> loader;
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
    }
}

}  // namespace

// Runs the drawing tests above in a copy of this binary under xvfb-run.
TEST(PagesDisplay, DrawsTheBattleAndSettingsPagesUnderXvfb) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TemporaryFolder folder{"squadfall-pages-display"};
    const std::filesystem::path output = folder.Path() / "out.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int first = 100 + static_cast<int>((::getpid() * 17 + 7) % 20000);
    ChildProcess child({"xvfb-run", "-a", "-n", std::to_string(first), "-s", "-screen 0 1280x720x24", self,
                        "--gtest_filter=PagesOffscreen.*"},
                       output, {std::string(kChildVariable) + "=1", "LIBGL_ALWAYS_SOFTWARE=1"});
    ASSERT_TRUE(child.IsStarted());
    const int status = child.Wait();
    const std::string report = ReadWholeFile(output);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ] 2 tests"), std::string::npos) << report;
}

}  // namespace sf::test
