// The match HUD panel as the game loads it: the object file builds without
// errors, every control the layout places is in it, the shared placement puts
// them at their stored corners (the hp bar mirrored on the right), and with
// the default layout every control lies on screen from 16:9 to 21:9.
#include <gtest/gtest.h>

#include "combat/HoldButton.h"
#include "home/HomeScene.h"
#include "match/ControlLayoutPlacement.h"
#include "match/MatchHud.h"
#include "match/MiniMap.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace sf {
namespace {

// The stored layout of a fresh install.
ControlLayout DefaultLayout() {
    // One {flag, x, y} entry per control, indexed by MatchControl, so the order of the rows is
    // part of the data. Flag 1 pins a control to the left edge and any other flag to the right.
    // The offsets run from the corner inwards: x is negative on the right, and y is negative for
    // controls that hang from the top, such as the hp bar at {1, 124, -25}.
    return {{{1, 140, 415}, {1, 214, 223}, {2, -84, 495}, {2, -93, 399}, {2, -249, 224}, {2, -130, 88},
             {2, -305, 70}, {2, -94, 288}, {2, -227, 380}, {1, 124, -25}, {1, 95, -108}, {1, 332, -223},
             {2, -132, -105}, {1, 320, -24}}};
}

// Each test gets a freshly built engine and panel, so one test's layout changes cannot reach the
// next.
struct HudPanelTest : ::testing::Test {
    HudPanelTest() {
        // The capture starts before the registrations and is read after one frame, so errors from
        // registering types, building the panel or its first frame all land in the list.
        const LogCapture capture;
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);  // the panels' captions are Localize keys
        loader = std::make_unique<ObjectFileLoader>(engine, registry);
        panel = engine.Instantiate(MatchHud::kPanelTemplate, {}, Quaternion::Identity());
        engine.StepFrame(0.02f);
        errors = capture.Errors();
    }
    // Null stands both for a missing object and for one without a RectTransform, so a single null
    // check covers either failure.
    RectTransform* Rect(const std::string& name) {
        GameObject* object = engine.Find(name, true);
        return object ? object->GetComponent<RectTransform>() : nullptr;
    }

    // The loader is built from the engine and the registry. Declaring it after them means it is
    // destroyed first.
    Engine engine;
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    GameObject* panel = nullptr;
    std::vector<std::string> errors;
};

TEST_F(HudPanelTest, ThePanelLoadsWithEveryPlacedControlAndTwelveDots) {
    ASSERT_NE(panel, nullptr);
    // The message part runs only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (const ControlWidget& widget : OnlineControlWidgets())
        EXPECT_NE(Rect(widget.objectName), nullptr) << widget.objectName;
    // Dot names carry two digits: 7 becomes "Dot07" and 11 becomes "Dot11".
    for (std::size_t i = 0; i < MiniMap::kDots; ++i)
        EXPECT_NE(Rect(std::string("Dot") + (i < 10 ? "0" : "") + std::to_string(i)), nullptr) << i;
    for (const char* name : {"MiniMap", "MapContainer", "MapBorder", "CrossHair", "txtRifleBullet",
                             "btnResecureBulletBox", "BloodOverlay", "SniperZoomUI", "txtTimeoutCountDown"})
        EXPECT_NE(Rect(name), nullptr) << name;
}

TEST_F(HudPanelTest, TheSharedPlacementPinsEachControlToItsCorner) {
    ASSERT_NE(panel, nullptr);
    ControlLayout layout = DefaultLayout();
    layout[static_cast<std::size_t>(MatchControl::HpBar)] = {2, -124, -25};
    layout[static_cast<std::size_t>(MatchControl::Joystick)] = {7, -214, 223};  // any flag but 1 is right
    const auto find = [this](const std::string& name) { return Rect(name); };
    // The return value counts the widgets placed, so equality with the table's size means that
    // none was skipped.
    EXPECT_EQ(ApplyControlLayout(layout, OnlineControlWidgets(), find),
              static_cast<int>(OnlineControlWidgets().size()));
    EXPECT_EQ(Rect("imgUserHpBar")->anchorMin(), (Vector2{1, 1}));
    EXPECT_FLOAT_EQ(Rect("imgUserHpBar")->transform().localScale().x, -1);
    EXPECT_EQ(Rect("Joystick")->anchorMin(), (Vector2{1, 0}));
    EXPECT_EQ(Rect("Joystick")->anchoredPosition(), (Vector2{-214, 223}));
    EXPECT_EQ(Rect("BtnFire2")->anchorMin(), (Vector2{0, 0}));
    // Both move buttons follow one stored position, so moving that entry moves the pair.
    EXPECT_EQ(Rect("btnUpMove")->anchoredPosition(), Rect("btnDownMove")->anchoredPosition());
    EXPECT_EQ(Rect("MiniMapPanel")->anchorMax(), (Vector2{1, 1}));
    // Back to the left: the bar is not mirrored any more.
    layout[static_cast<std::size_t>(MatchControl::HpBar)] = {1, 124, -25};
    ApplyControlLayout(layout, OnlineControlWidgets(), find);
    EXPECT_FLOAT_EQ(Rect("imgUserHpBar")->transform().localScale().x, 1);
}

TEST_F(HudPanelTest, TheDefaultLayoutFitsScreensFrom16By9To21By9) {
    ASSERT_NE(panel, nullptr);
    Canvas* canvas = panel->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    // Must come before SetScreenSize, so that the sizes set here govern the canvas and not the
    // device's own screen.
    canvas->followsDeviceScreen = false;
    ApplyControlLayout(DefaultLayout(), OnlineControlWidgets(),
                       [this](const std::string& name) { return Rect(name); });
    for (const Vector2 screen : {Vector2{1920, 1080}, Vector2{2340, 1080}, Vector2{2520, 1080}}) {
        canvas->SetScreenSize(screen);
        // Size and rects are both in canvas units, which differ from pixels by the scale factor,
        // so they can be compared directly.
        const Vector2 size = canvas->size();
        for (const ControlWidget& widget : OnlineControlWidgets()) {
            const UiRect rect = Rect(widget.objectName)->rect();
            EXPECT_TRUE(rect.min.x >= 0 && rect.min.y >= 0 && rect.max.x <= size.x && rect.max.y <= size.y)
                << widget.objectName << " leaves a " << screen.x << "x" << screen.y << " screen";
        }
    }
}

TEST_F(HudPanelTest, AHeldFireButtonPressesUntilItsPointerLifts) {
    ASSERT_NE(panel, nullptr);
    Canvas* canvas = panel->GetComponent<Canvas>();
    canvas->followsDeviceScreen = false;
    canvas->SetScreenSize({1334, 750});
    GameObject* fire = engine.Find("BtnFire", true);
    // The plain Button is switched off first, leaving HoldButton as the enabled press handler on
    // this object.
    fire->GetComponent<Button>()->SetEnabled(false);
    auto* hold = fire->AddComponent<HoldButton>();
    int presses = 0, releases = 0;
    hold->onPressed.AddListener([&presses] { ++presses; });
    hold->onReleased.AddListener([&releases] { ++releases; });
    // Pointer events take screen pixels while rect() gives canvas units, hence the scale factor.
    const Vector2 centre = Rect("BtnFire")->rect().center() * canvas->scaleFactor();
    canvas->PointerDown(3, centre);
    EXPECT_TRUE(hold->isHeld());
    canvas->PointerMove(3, centre + Vector2{400, 0});
    EXPECT_TRUE(hold->isHeld()) << "sliding off keeps the trigger";
    canvas->PointerUp(3, centre + Vector2{400, 0});
    EXPECT_FALSE(hold->isHeld());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    // Switched off while held: released, so the trigger is never left down.
    canvas->PointerDown(4, centre);
    fire->SetActive(false);
    EXPECT_EQ(releases, 2);
}

}  // namespace
}  // namespace sf
