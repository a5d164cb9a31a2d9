// The layout editor panel loaded from its object file beside a hub over a store
// file that survives relaunches, on a manual clock, with pointer drags sent
// through the editor's canvas as a finger would.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "HubTestSecrets.h"
#include "TemporaryFolder.h"
#include "home/HomeScene.h"
#include "layout_editor/ControlLayoutPresets.h"
#include "layout_editor/CustomUIControl.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WidgetLookup.h"
#include "session/GameMaster.h"

namespace sf::test {

// Runs the layout editor as a sequence of launches over one store file. SetUp fills the component
// registry once, then Relaunch builds store, hub, engine and loader in that order and finds the
// editor's panel. A test calls Open before it uses editor(), Copy or Drag, because these go
// through CustomUIControl::staticScript, which Open checks after a frame. The store file and the
// device id stay the same from one launch to the next, so what a later launch reads is what an
// earlier one saved.
class LayoutEditorTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kNow = 63900100800;

    void SetUp() override {
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);
        Relaunch();
    }
    void TearDown() override {
        loader.reset();
        engine.reset();
        hub.reset();
        store.reset();
        Services::Clear();
    }
    // A new run on the same store file: a fresh hub reading the stored layout and the editor loaded.
    void Relaunch() {
        // Users go before what they were given by reference: the loader before its engine, the hub
        // before its store. The old store must be gone before the same file is opened again below.
        loader.reset();
        engine.reset();
        hub.reset();
        store.reset();
        Services::Clear();
        store = std::make_unique<SqlitePreferenceStore>(folder.Path() / "preferences.db");
        hub = std::make_unique<GameMaster>(*store, GameMasterServices{deviceId, HubTestSecrets(), [] { return kNow; }, 5});
        GameMaster::LoadCustomSettingControl();
        engine = std::make_unique<Engine>();
        loader = std::make_unique<ObjectFileLoader>(*engine, registry);
        // The capture starts before the load and lives through the first frame, so errors from
        // either fail the launch. The message after the assertion is built on failure alone, so
        // front() never meets an empty list.
        const LogCapture capture;
        loader->LoadIntoScene(kLayoutEditorPath);
        engine->StepFrame(kFrame);
        ASSERT_TRUE(capture.Errors().empty()) << capture.Errors().front();
        panel = engine->Find("PanelCustomUI", true);
        ASSERT_NE(panel, nullptr);
    }
    void Open() {
        panel->SetActive(true);
        engine->StepFrame(kFrame);
        ASSERT_NE(CustomUIControl::staticScript, nullptr);
    }
    CustomUIControl& editor() { return *CustomUIControl::staticScript; }
    bool IsShown(std::string_view name) const {
        const GameObject* object = engine->Find(name, true);
        // A missing object counts as not shown, so a false answer does not prove that the name
        // exists.
        return object != nullptr && object->activeInHierarchy();
    }
    void Click(std::string_view name) { ASSERT_TRUE(ClickButton(*engine, name)) << name; }
    RectTransform& Copy(MatchControl control) {
        RectTransform* rect = editor().ControlRect(control);
        EXPECT_NE(rect, nullptr);
        return *rect;
    }
    // Drags a copy by `offset` canvas units with a finger that grabbed it off its centre.
    void Drag(MatchControl control, Vector2 offset) {
        Canvas& canvas = *panel->GetComponent<Canvas>();
        // The grab point lies (7, -5) off the centre in canvas units. An editor that snapped the
        // copy's centre to the finger would end 7 and 5 units out, and the position checks would
        // catch it.
        const Vector2 grab = Copy(control).rect().center() + Vector2{7, -5};
        const float toScreen = canvas.scaleFactor();
        canvas.PointerDown(3, grab * toScreen);
        for (int step = 1; step <= 4; ++step) {
            // Four equal moves with a frame after each: an offset of (-120, 60) passes (-30, 15),
            // (-60, 30) and (-90, 45). The sum stays in canvas units and is scaled to the screen
            // last.
            canvas.PointerMove(3, (grab + offset * (static_cast<float>(step) / 4)) * toScreen);
            engine->StepFrame(kFrame);
        }
        canvas.PointerUp(3, (grab + offset) * toScreen);
        engine->StepFrame(kFrame);
    }
    static ControlPlacement At(const ControlLayout& layout, MatchControl control) {
        return layout[static_cast<std::size_t>(control)];
    }

    static constexpr float kFrame = 0.02f;
    // Declared before the store so that it is destroyed after it, when the file is no longer open.
    TemporaryFolder folder{"squadfall-layout-editor"};
    std::string deviceId = "0123456789abcdef0123456789abcdef";
    ComponentRegistry registry;
    std::unique_ptr<SqlitePreferenceStore> store;
    std::unique_ptr<GameMaster> hub;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ObjectFileLoader> loader;
    // Belongs to the engine. Relaunch replaces it, so a pointer copied before a relaunch must not
    // be used after it.
    GameObject* panel = nullptr;
};

}  // namespace sf::test
