// The home scene of a test hub, drawn offscreen: a player with a name, coins and
// experience, the home built from its object files in a chosen language, a frame
// drawn and kept as build/screenshots/<name>.png. Shared by the home's display tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "HubTestSecrets.h"
#include "OffscreenContext.h"
#include "client/FrameRenderer.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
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

// Prepares a player on an in-memory store, builds the home scene in a fresh engine on request, and
// turns frames into images that can be measured. The calls go in order: SetUp makes the hub,
// StartHome the engine, and only then can Text and Shoot be used, since both go straight to the
// engine. GameMaster and Services are reached through static calls, so each test clears the
// services before and after itself. The frame size here is shared by the drawing, the reading and
// the colour count.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class HomeOffscreenScene : public Offscreen {
protected:
    // The device id names the test's own hub, so two suites never share a store's checks.
    explicit HomeOffscreenScene(std::string deviceId) : deviceId(std::move(deviceId)) {}

    void SetUp() override {
        Offscreen::SetUp();
        // Leaves the hub and the engine null, so a derived SetUp has to ask for the skip again
        // before it uses them.
        if (IsSkipped()) return;
        Services::Clear();
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);
        RegisterOfflineComponentTypes(registry);
        // The clock always returns the same moment, so nothing on the page depends on when the
        // test runs. The hub gets the address of the level table, which must outlive it.
        hub = std::make_unique<GameMaster>(
            store, GameMasterServices{deviceId, HubTestSecrets(),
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
    // Takes things down against the order they were built: the loader before its engine, the
    // engine before the hub, and the base last. After a skip the pointers are null and the resets
    // do nothing.
    void TearDown() override {
        loader.reset();
        engine.reset();
        hub.reset();
        Services::Clear();
        Offscreen::TearDown();
    }
    void StartHome(int language) {
        // A value here is the error, so an empty result means success. The language is loaded
        // before the scene, so the captions are built in it.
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
        // ReadPixels is given only a size and reads whatever target is bound, so drawing and
        // reading both have to happen between Bind and Unbind.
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
    // Counts the different colours in a box whose right and bottom edges are left out; alpha is
    // ignored.
    static std::size_t Colours(const RgbaImage& image, int x0, int y0, int x1, int y1) {
        std::set<std::uint32_t> seen;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Rows are stepped by kWidth and not by the image's own width, so the image must
                // be one that Shoot returned.
                const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                // Three bytes make one number: 250, 210, 40 becomes 0xFAD228.
                seen.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
            }
        }
        return seen.size();
    }
    // A missing object or label gives an empty string, so a wrong name shows up as a failed
    // comparison and not as a crash.
    std::string Text(std::string_view name) const {
        const GameObject* object = engine->Find(name, true);
        const Label* label = object != nullptr ? object->GetComponent<Label>() : nullptr;
        return label != nullptr ? label->text() : std::string();
    }

    std::string deviceId;
    MemoryPreferenceStore store;
    // Declared before the hub that points to it, and therefore destroyed after it.
    LevelInfoTable levels = LevelInfoTable::Load(std::filesystem::path(SQUADFALL_DATA_DIR) / "Level");
    ComponentRegistry registry;
    std::unique_ptr<GameMaster> hub;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ObjectFileLoader> loader;
};

}  // namespace sf::test
