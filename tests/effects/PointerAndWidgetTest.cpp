// The pointer lock (never from a menu, lapsing with its requester, always freed
// by Escape), the wide-screen shift of the top-left HUD group, the input field
// that opens for typing when selected, and every effect read from an object file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TemporaryFolder.h"
#include "client/InputBridge.h"
#include "effects/AutoAlignTopLeft.h"
#include "effects/CursorLockHide.h"
#include "effects/DoRoze_ranger_AutoRotate.h"
#include "effects/EffectsComponentTypes.h"
#include "effects/FocusInputField.h"
#include "effects/Lightflicker.h"
#include "effects/RotateWindMill.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/device/InProcessDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Light.h"
#include "platform/input/PointerLock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace sf::test {
namespace {

// The braces zero the whole event, so the fields not set here have a known value when the bridge
// reads them.
SDL_Event KeyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

TEST(CursorLockHideTest, LocksThroughTheWindowUntilEscapeAndNeverFromAMenu) {
    Engine engine;
    InputBridge bridge(engine);
    const auto send = [&bridge](const SDL_Event& event) { bridge.HandleEvent(event, {1, 1}, {1280, 720}); };
    // A frame without any requester sets the baseline: the bridge does not want the pointer on its
    // own.
    engine.StepFrame(0.02f);
    EXPECT_FALSE(bridge.WantsPointerCaptured());

    GameObject& viewer = engine.CreateGameObject("Viewer");
    auto* lock = viewer.AddComponent<CursorLockHide>();
    engine.StepFrame(0.02f);
    EXPECT_TRUE(bridge.WantsPointerCaptured());
    send(KeyDown(SDLK_ESCAPE));
    // The component asks again during this frame, so the check shows that Escape outranks a
    // standing request and not merely the one already made.
    engine.StepFrame(0.02f);
    EXPECT_FALSE(bridge.WantsPointerCaptured())
        << "Escape frees it although the lock is asked for each frame";
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    // No frame runs after the click. The request from the last frame still counts, so handling the
    // event is enough to capture again.
    send(click);
    EXPECT_TRUE(bridge.WantsPointerCaptured()) << "a click takes it back";

    // Escape frees it even while a text field has the keyboard.
    GameObject& canvas = engine.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& fieldObject = engine.CreateGameObject("Name");
    fieldObject.transform().SetParent(&canvas.transform(), false);
    fieldObject.AddComponent<RectTransform>();
    auto* field = fieldObject.AddComponent<FocusInputField>();
    // The new field gets a frame to start before it is selected.
    engine.StepFrame(0.02f);
    // Without a focused field the Escape below would merely repeat the earlier check, so a failed
    // Select ends the test.
    ASSERT_TRUE(field->Select());
    send(KeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(bridge.WantsPointerCaptured());

    // The lock lapses when its requester stops asking.
    send(click);
    lock->SetEnabled(false);
    // Two frames are needed: a request made in frame N still holds in N + 1 and is gone in N + 2.
    engine.StepFrame(0.02f);
    engine.StepFrame(0.02f);
    EXPECT_FALSE(bridge.WantsPointerCaptured());

    // On a menu object it never locks, and says so once.
    const LogCapture capture;
    GameObject& menuLock = engine.CreateGameObject("MenuLock");
    // Hanging under the canvas is what makes this a menu object, so it is parented before the
    // component is added. The first lock is disabled by now, which leaves this one as the only
    // possible requester.
    menuLock.transform().SetParent(&canvas.transform(), false);
    menuLock.AddComponent<CursorLockHide>();
    // Ten frames go by and the refusal is logged once, not on each of them. The capture was opened
    // just above, so earlier lines do not count.
    engine.RunFor(0.2f, 0.02f);
    EXPECT_FALSE(bridge.WantsPointerCaptured());
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("menu object MenuLock"));
}

TEST(PointerLockTest, ARequestLastsItsFrameAndTheNext) {
    PointerLock lock;
    // A new lock must not look as if it had been requested in frame 0.
    EXPECT_FALSE(lock.isLockRequested(0));
    lock.RequestLock(5);
    EXPECT_TRUE(lock.isLockRequested(5));
    // The extra frame bridges the gap between two requests: a component asking every frame holds
    // the lock without a break, even if the reader looks before it has asked again.
    EXPECT_TRUE(lock.isLockRequested(6));
    EXPECT_FALSE(lock.isLockRequested(7));
}

TEST(AutoAlignTopLeftTest, OnlyScreensWiderThanOnePointNineMoveTheGroup) {
    struct Case {
        int width, height;
        bool moves;
    };
    // The ratios are 2.0, 1.78, exactly 1.9, 2.17 and 0.46. The third case fixes the comparison as
    // strictly greater, and the last shows that a tall screen does not count as wide.
    for (const Case& screen : {Case{2000, 1000, true}, Case{1920, 1080, false}, Case{1900, 1000, false},
                               Case{2340, 1080, true}, Case{1080, 2340, false}}) {
        InProcessDevice device;
        device.SetScreenSize({screen.width, screen.height});
        // The device is registered before the engine and the component exist, so the screen size
        // is in place when the alignment reads it. The registration ends with each pass, giving
        // every case its own device.
        const ScopedService<Device> registration(&device);
        Engine engine;
        GameObject& group = engine.CreateGameObject("TopLeft");
        auto* rect = group.AddComponent<RectTransform>();
        rect->SetAnchoredPosition({12, -8});
        auto* align = engine.CreateGameObject("Hud").AddComponent<AutoAlignTopLeft>();
        // AddComponent has already run Awake by this point, so the shift has to happen during the
        // first frame, when the rect is known.
        align->rectTopLeft = rect;
        engine.StepFrame(0.02f);
        const Vector2 expected = screen.moves ? Vector2{50, 0} : Vector2{12, -8};
        EXPECT_EQ(rect->anchoredPosition().x, expected.x) << screen.width << "x" << screen.height;
        EXPECT_EQ(rect->anchoredPosition().y, expected.y) << screen.width << "x" << screen.height;
        // This position matches neither outcome above, so a second shift in the next frame would
        // show.
        rect->SetAnchoredPosition({1, 1});
        engine.StepFrame(0.02f);
        EXPECT_EQ(rect->anchoredPosition().x, 1) << "only once, at creation";
    }
}

TEST(FocusInputFieldTest, SelectingOpensItForTypingAtOnce) {
    Engine engine;
    GameObject& object = engine.CreateGameObject("Key");
    object.AddComponent<RectTransform>();
    auto* field = object.AddComponent<FocusInputField>();
    engine.StepFrame(0.02f);
    EXPECT_FALSE(field->isFocused());
    ASSERT_TRUE(field->Select());
    // No frame runs between Select and this check: the field must open within the call itself.
    EXPECT_TRUE(field->isFocused());
    field->Type("AB12");
    EXPECT_EQ(field->text(), "AB12");
    field->interactable = false;
    // The field is closed first, so the refusal below is due to the interactable flag and not to a
    // field that is already open.
    field->EndEdit();
    EXPECT_FALSE(field->Select()) << "a field that cannot be operated does not open";
}

TEST(EffectsComponentTypesTest, ObjectFilesSetEveryEffectsFields) {
    const TemporaryFolder folder;
    std::filesystem::create_directories(folder.Path() / "Maps");
    // References are written in two ways: "/Bulb" names a top-level object, while "TopLeft" names
    // a child of the object holding the field. The first fills an object reference, the second a
    // pointer to the RectTransform on that object.
    std::ofstream(folder.Path() / "Maps" / "Effects.json") << R"({"format": 1, "objects": [
        {"name": "Mill", "components": [{"type": "RotateWindMill", "speed": 45}]},
        {"name": "Prop", "components": [{"type": "DoRoze_ranger_AutoRotate", "rotation_y": 30}]},
        {"name": "Bulb", "components": [{"type": "Light", "color": "#ffcc88", "intensity": 1.5, "range": 8}]},
        {"name": "Lamp", "components": [{"type": "Lightflicker", "minFlickerIntensity": 0.8,
                                          "maxFlickerIntensity": 1.6, "mylight": "/Bulb"},
                                         {"type": "Billboard"}, {"type": "MoveStep"}, {"type": "DissolveControl"}]},
        {"name": "Hud", "components": [{"type": "AutoAlignTopLeft", "rectTopLeft": "TopLeft"}],
         "children": [{"name": "TopLeft", "components": [{"type": "RectTransform"}]}]}
    ]})";
    Engine engine;
    engine.resources().SetRoot(folder.Path());
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterEffectsComponentTypes(registry);
    const LogCapture capture;
    ObjectFileLoader loader(engine, registry);
    // The file describes six objects, but the loader returns the five top-level ones; TopLeft is a
    // child of Hud and is looked up by name below.
    ASSERT_EQ(loader.LoadIntoScene("Maps/Effects").size(), 5u);
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
    EXPECT_EQ(engine.Find("Mill")->GetComponent<RotateWindMill>()->speed, 45);
    EXPECT_EQ(engine.Find("Prop")->GetComponent<DoRoze_ranger_AutoRotate>()->rotation_y, 30);
    const Light* light = engine.Find("Bulb")->GetComponent<Light>();
    EXPECT_EQ(light->intensity, 1.5f);
    EXPECT_EQ(light->range, 8);
    const Lightflicker* flicker = engine.Find("Lamp")->GetComponent<Lightflicker>();
    EXPECT_EQ(flicker->minFlickerIntensity, 0.8f);
    EXPECT_EQ(flicker->maxFlickerIntensity, 1.6f);
    EXPECT_EQ(flicker->mylight.Get(), engine.Find("Bulb"));
    EXPECT_EQ(engine.Find("Hud")->GetComponent<AutoAlignTopLeft>()->rectTopLeft,
              engine.Find("TopLeft")->GetComponent<RectTransform>());
}

TEST(EffectsOnMapsTest, TheCampLampsFlickerAndTheWindPumpTurns) {
    Engine engine;
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterEffectsComponentTypes(registry);
    const LogCapture capture;
    ObjectFileLoader loader(engine, registry);
    // No root is set here, so the map is read from the engine's default resource folder and the
    // test depends on that map's content.
    ASSERT_FALSE(loader.LoadIntoScene("Maps/Map_Zombie_03").empty());
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
    engine.StepFrame(0.02f);
    const Light* light = engine.Find("Lamp1")->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    GameObject* sails = engine.Find("Sails");
    ASSERT_NE(sails, nullptr);
    // The rotation is taken after the first frame, so the change seen later comes from the running
    // frames and not from the start-up.
    const Quaternion before = sails->transform().localRotation();
    float lowest = 10, highest = -10;
    // 300 frames of 0.05 s cover 15 seconds, enough for the lamp to show more than one intensity.
    for (int frame = 0; frame < 300; ++frame) {
        engine.StepFrame(0.05f);
        lowest = std::min(lowest, light->intensity);
        highest = std::max(highest, light->intensity);
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LE(highest, 2.5f);
    EXPECT_GT(highest, lowest);
    EXPECT_NE(sails->transform().localRotation(), before);
}

}  // namespace
}  // namespace sf::test
