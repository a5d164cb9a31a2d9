/*
 * Feeds touch and mouse events into PointerInput by hand and checks what it publishes and which UI
 * object responds. Events wait until engine.StepFrame, so a test queues its events first, steps a
 * frame, and then reads touches, button edges, joystick values or click counts. The fixture gives
 * each test the same canvas with a joystick near its origin. The button tests put their own
 * objects far from the stick, so it does not compete for their presses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/PointerInput.h"

namespace sf {
namespace {

class PointerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& root = engine.CreateGameObject("Canvas");
        root.AddComponent<Canvas>();  // 1280 x 720 units on a 1280 x 720 screen
        root.AddComponent<RectTransform>();
        GameObject& stick = engine.CreateGameObject("Joystick");
        stick.transform().SetParent(&root.transform());
        auto* rect = stick.AddComponent<RectTransform>();
        // Anchoring to the canvas origin makes anchored positions equal to screen points, so the
        // stick spans 100 to 300 on both axes and the tests can aim at it with plain coordinates.
        rect->SetAnchors({0, 0});
        rect->SetAnchoredPosition({200, 200});
        rect->SetSizeDelta({200, 200});  // centre (200, 200), range 100
        joystick = stick.AddComponent<Joystick>();
    }

    // Declared before input, which is built on it, so the engine is constructed first and
    // destroyed last.
    Engine engine;
    PointerInput input{engine};
    Joystick* joystick = nullptr;
};

TEST_F(PointerInputTest, TouchesArePublishedPerFrameWithTheirPhases) {
    input.TouchDown(0, {600, 400});
    EXPECT_EQ(input.touchCount(), 0u);  // shows from the next frame
    engine.StepFrame(0.02f);
    ASSERT_EQ(input.touchCount(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);

    // Moves within one frame merge into a single Moved touch. Its delta runs from the last
    // published position: (625, 395) minus (600, 400) is (25, -5).
    input.TouchMove(0, {610, 400});
    input.TouchMove(0, {625, 395});
    input.TouchDown(3, {900, 100});
    engine.StepFrame(0.02f);
    ASSERT_EQ(input.touchCount(), 2u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.touches()[0].deltaPosition, (Vector2{25, -5}));
    EXPECT_EQ(input.touches()[1].fingerId, 3);

    // A finished touch stays listed for one frame so its final phase can be read; the following
    // step drops it.
    input.TouchUp(0, {625, 395});
    input.TouchCancel(3);
    input.TouchMove(7, {1, 1});  // a finger that never went down is ignored
    engine.StepFrame(0.02f);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Canceled);
    engine.StepFrame(0.02f);
    EXPECT_EQ(input.touchCount(), 0u);
}

TEST_F(PointerInputTest, MouseButtonsReportHeldDownAndUp) {
    input.MouseMove({100, 100});
    input.MouseButton(0, true);
    engine.StepFrame(0.02f);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    input.MouseMove({130, 90});
    engine.StepFrame(0.02f);
    // The down edge lasts only for the frame of the press, even though the button is still held
    // here.
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.mouseDelta(), (Vector2{30, -10}));
    input.MouseButton(0, false);
    engine.StepFrame(0.02f);
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButton(5));
}

TEST_F(PointerInputTest, JoystickFollowsItsFingerAndReportsTheRelease) {
    std::vector<Vector2> reported;
    int releases = 0;
    joystick->onValueChanged.AddListener([&](Vector2 value) { reported.push_back(value); });
    joystick->onReleased.AddListener([&] { ++releases; });

    input.TouchDown(1, {250, 200});  // half way right
    input.TouchDown(2, {900, 500});  // a second finger elsewhere does not disturb it
    engine.StepFrame(0.02f);
    // Deflection is the offset from the centre divided by the range: (250 - 200) / 100 = 0.5.
    EXPECT_EQ(joystick->deflection(), (Vector2{0.5f, 0}));
    EXPECT_EQ(input.currentSelection(), nullptr);  // the last press hit nothing

    // The offset (0, 300) is three ranges long, so it is cut to length 1 with its direction kept.
    input.TouchMove(1, {200, 500});  // far above: clamped to length 1
    input.TouchMove(2, {950, 500});
    engine.StepFrame(0.02f);
    EXPECT_EQ(joystick->deflection(), (Vector2{0, 1}));
    // The stick belongs to the finger that pressed it, so later positions need not lie inside its
    // rectangle.
    input.TouchMove(1, {2000, 200});  // sliding off the stick keeps steering it
    engine.StepFrame(0.02f);
    EXPECT_EQ(joystick->deflection(), (Vector2{1, 0}));

    input.TouchUp(1, {2000, 200});
    engine.StepFrame(0.02f);
    EXPECT_EQ(joystick->deflection(), (Vector2{}));
    EXPECT_EQ(releases, 1);
    // One report for each of the three deflections above; the return to zero is announced through
    // onReleased instead.
    EXPECT_EQ(reported.size(), 3u);

    input.TouchDown(4, {150, 200});
    engine.StepFrame(0.02f);
    EXPECT_EQ(input.currentSelection(), &joystick->gameObject());
    // Finger 4 is still down when the stick lets go of it, so its later lift must not count:
    // releases stays at 1, from finger 1.
    joystick->Reset();  // a respawn drops it without a report
    EXPECT_FALSE(joystick->isHeld());
    input.TouchUp(4, {150, 200});
    engine.StepFrame(0.02f);
    EXPECT_EQ(releases, 1);
}

TEST_F(PointerInputTest, MouseClicksReachButtons) {
    GameObject& object = engine.CreateGameObject("btnOK");
    object.transform().SetParent(&engine.Find("Canvas")->transform());
    object.AddComponent<RectTransform>()->SetSizeDelta({100, 50});  // centred on (640, 360)
    int clicks = 0;
    object.AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    input.MouseMove({640, 360});
    // Press and release fall within one frame, and both must be processed in order, or a click
    // shorter than a frame would be lost.
    input.MouseButton(0, true);
    input.MouseButton(0, false);
    EXPECT_EQ(clicks, 0);
    engine.StepFrame(0.02f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input.currentSelection(), &object);
}

// An overlay canvas made before the HUD but ordered above it draws last and takes the press.
TEST_F(PointerInputTest, AHigherOrderedCanvasIsOnTopWhateverItsCreationOrder) {
    // Both buttons get the same rectangle, so only the canvas order decides which one is hit. The
    // counter is captured by reference and must outlive the button.
    const auto addButton = [&](GameObject& canvas, int& clicks) {
        GameObject& object = engine.CreateGameObject("btn");
        object.transform().SetParent(&canvas.transform());
        object.AddComponent<RectTransform>()->SetSizeDelta({100, 50});  // centred on (640, 360)
        object.AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    };
    GameObject& overlay = engine.CreateGameObject("Overlay");
    overlay.AddComponent<Canvas>()->sortingOrder = 1;
    overlay.AddComponent<RectTransform>();
    GameObject& hud = engine.CreateGameObject("Hud");
    hud.AddComponent<Canvas>();
    hud.AddComponent<RectTransform>();
    int overlayClicks = 0;
    int hudClicks = 0;
    addButton(overlay, overlayClicks);
    addButton(hud, hudClicks);

    // Creation order is Canvas, Overlay, Hud. Sorting by sortingOrder moves Overlay, with 1, to
    // the end and leaves Canvas ahead of Hud.
    const std::vector<Canvas*> order = CanvasesInDrawOrder(engine);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(&order[1]->gameObject(), &hud) << "equal orders keep their creation order";
    EXPECT_EQ(&order[2]->gameObject(), &overlay);
    input.MouseMove({640, 360});
    input.MouseButton(0, true);
    input.MouseButton(0, false);
    engine.StepFrame(0.02f);
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(hudClicks, 0);
}

}  // namespace
}  // namespace sf
