// Window events reaching the widgets: clicks, the wheel over a list, typing.
#include <gtest/gtest.h>

#include "client/InputBridge.h"
#include "platform/device/InProcessDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/input/PlayerInput.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/TextInput.h"

namespace sf::test {
namespace {

// Builds SDL events by hand, passes them to an InputBridge and checks what the widgets, the
// PlayerInput service and the PointerInput touches make of them. Clicks and touches are checked
// after an engine.StepFrame, while the wheel, typing and key checks read the result straight after
// the event. Tests on the fixture get a fresh engine, bridge and canvas; the others build their
// own, because the device size, the bridge's lifetime or touch mode is what they test.
constexpr Vector2 kWindow{1280, 720};
constexpr Vector2 kOnePixelPerPoint{1, 1};

// A widget at a canvas position (canvas units equal pixels at 1280x720).
template <class Widget>
Widget* AddWidget(Engine& engine, GameObject& canvas, const char* name, Vector2 centre, Vector2 size) {
    GameObject& object = engine.CreateGameObject(name);
    object.transform().SetParent(&canvas.transform(), false);
    auto* rect = object.AddComponent<RectTransform>();
    // Anchored to the canvas's lower left corner, so centre counts upwards: {200, 100} lies 100
    // units above the bottom edge.
    rect->SetAnchors({0, 0});
    rect->SetAnchoredPosition(centre);
    rect->SetSizeDelta(size);
    return object.AddComponent<Widget>();
}

// yDown counts from the top of the window, so a widget at canvas y 100 needs 720 - 100 = 620.
// Fields not set here stay zero.
SDL_Event MouseButton(bool isDown, int x, int yDown) {
    SDL_Event event{};
    event.type = isDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = yDown;
    return event;
}

class InputBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvasObject = &engine.CreateGameObject("Canvas");
        canvasObject->AddComponent<Canvas>()->SetScreenSize(kWindow);
    }
    void Send(const SDL_Event& event) { bridge.HandleEvent(event, kOnePixelPerPoint, kWindow); }

    // The bridge takes the engine in its constructor, so engine has to be declared first; it is
    // then also destroyed last.
    Engine engine;
    InputBridge bridge{engine};
    GameObject* canvasObject = nullptr;
};

TEST_F(InputBridgeTest, AClickInTheWindowPressesTheButtonUnderIt) {
    int clicks = 0;
    auto* button = AddWidget<Button>(engine, *canvasObject, "btnOK", {200, 100}, {100, 50});
    button->onClick.AddListener([&clicks] { ++clicks; });
    // SDL counts y from the top: canvas y 100 is window y 620.
    Send(MouseButton(true, 200, 620));
    // Press and release both arrive before the one StepFrame, so a click shorter than a frame has
    // to count.
    Send(MouseButton(false, 200, 620));
    engine.StepFrame(0.02f);
    EXPECT_EQ(clicks, 1);
    // Window y 100 is canvas y 620, while the button spans 75 to 125. Without the flip of y this
    // click would hit the button's middle.
    Send(MouseButton(true, 200, 100));
    Send(MouseButton(false, 200, 100));
    engine.StepFrame(0.02f);
    EXPECT_EQ(clicks, 1) << "a click far above the button misses it";
}

TEST(InputBridgeWindowSize, ClicksLandWhereTheWindowShowsTheWidgetsWhateverTheDeviceSaidBefore) {
    // The device starts at another size than the window, as the desktop's default does; the
    // canvas follows the device, so every click used to land at 1.5 times its place.
    InProcessDevice device;
    device.SetScreenSize({1920, 1080});
    // Declared after device and before engine, so the device outlives both its registration and
    // the engine that may look it up.
    ScopedService<Device> registration(&device);
    Engine engine;
    InputBridge bridge{engine};
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    // No SetScreenSize here, unlike in the fixture: a size set by hand would hide whether the
    // window's size reaches the canvas through the device.
    canvasObject.AddComponent<Canvas>();
    int clicks = 0;
    // Near the top right corner: the part a stale size made unreachable.
    auto* button = AddWidget<Button>(engine, canvasObject, "btnPlay", {1180, 650}, {120, 60});
    button->onClick.AddListener([&clicks] { ++clicks; });
    // One frame runs at 1920x1080, so the stale size is in use before the first window size
    // arrives.
    engine.StepFrame(0.02f);
    struct Case {
        Vector2 window;
        int x, yDown;  // the button's middle in that window, SDL's way up
    };
    // The canvas scales with the window. At 1280x720 the middle is x 1180 and 720 - 650 = 70 from
    // the top; half the window gives 590 and 35, double gives 2360 and 140.
    const Case cases[] = {{{1280, 720}, 1180, 70}, {{640, 360}, 590, 35}, {{2560, 1440}, 2360, 140}};
    for (const Case& at : cases) {
        SCOPED_TRACE(testing::Message() << at.window.x << "x" << at.window.y);
        // Clicks add up over the cases, so each case compares with its own starting count.
        const int before = clicks;
        bridge.FollowWindowSize(at.window);
        EXPECT_EQ(device.GetScreenSize().width, static_cast<int>(at.window.x));
        EXPECT_EQ(device.GetScreenSize().height, static_cast<int>(at.window.y));
        bridge.HandleEvent(MouseButton(true, at.x, at.yDown), kOnePixelPerPoint, at.window);
        bridge.HandleEvent(MouseButton(false, at.x, at.yDown), kOnePixelPerPoint, at.window);
        engine.StepFrame(0.02f);
        EXPECT_EQ(clicks, before + 1) << "the click on the button's middle missed it";
        // A click well left of it, still inside the window, misses.
        bridge.HandleEvent(MouseButton(true, at.x / 2, at.yDown), kOnePixelPerPoint, at.window);
        bridge.HandleEvent(MouseButton(false, at.x / 2, at.yDown), kOnePixelPerPoint, at.window);
        engine.StepFrame(0.02f);
        EXPECT_EQ(clicks, before + 1);
    }
}

TEST_F(InputBridgeTest, TheWheelScrollsTheListUnderThePointerAndTypingFillsTheFocusedField) {
    auto* list = AddWidget<ScrollList>(engine, *canvasObject, "ListFriends", {640, 360}, {300, 200});
    GameObject& content = engine.CreateGameObject("Content");
    content.transform().SetParent(&list->transform(), false);
    list->SetContent(content.AddComponent<RectTransform>());
    // Ten items of 60 make at least 600 units in a list 200 high, which leaves something to
    // scroll.
    for (int i = 0; i < 10; ++i) {
        GameObject& item = engine.CreateGameObject("Item");
        item.transform().SetParent(&content.transform(), false);
        item.AddComponent<RectTransform>()->SetSizeDelta({300, 60});
    }
    // No frame is stepped in this test, so the layout is run by hand once the items are in.
    list->Layout();
    ASSERT_GT(list->scrollableLength(), 0);
    // The wheel event below carries no position, so the bridge has to remember the pointer from
    // this motion. The list's middle is y 360 counted from either edge.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 640;
    motion.motion.y = 360;
    Send(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;  // towards the user: further down the list
    Send(wheel);
    EXPECT_GT(list->normalizedPosition(), 0);

    auto* field = AddWidget<TextInput>(engine, *canvasObject, "InputName", {640, 650}, {300, 50});
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Tiến");
    Send(typed);
    EXPECT_EQ(field->text(), "") << "an unfocused field takes no typing";
    ASSERT_TRUE(field->Select());
    // The same event again, now with focus. Had the unfocused typing been kept, the text would
    // hold the word twice; instead the backspace turns "Tiến" into "Tiế".
    Send(typed);
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    Send(backspace);
    EXPECT_EQ(field->text(), "Tiế");
    std::string ended;
    field->onEndEdit.AddListener([&ended](const std::string& text) { ended = text; });
    // The copy keeps the SDL_KEYDOWN type, so just the key changes.
    SDL_Event enter = backspace;
    enter.key.keysym.sym = SDLK_RETURN;
    Send(enter);
    EXPECT_EQ(ended, "Tiế");
}

TEST_F(InputBridgeTest, KeysReachThePlayerThroughThePlayerInputServiceWhileTheWindowLives) {
    PlayerInput* input = Services::Get<PlayerInput>();
    ASSERT_NE(input, nullptr);
    SDL_Event jump{};
    jump.type = SDL_KEYDOWN;
    jump.key.keysym.sym = SDLK_SPACE;
    Send(jump);
    // This read must also use up the press, or the check at the end would still see it.
    EXPECT_TRUE(input->ReadFrame().isJumpPressed);
    // Typing into a field is not playing.
    auto* field = AddWidget<TextInput>(engine, *canvasObject, "InputChat", {640, 650}, {300, 50});
    ASSERT_TRUE(field->Select());
    Send(jump);
    EXPECT_FALSE(input->ReadFrame().isJumpPressed);
}

TEST(InputBridge, LeavesNoPlayerInputBehind) {
    {
        // The inner scope destroys the bridge, then the engine, before the last check; a service
        // left registered would point at a dead object.
        Engine engine;
        InputBridge bridge(engine);
        EXPECT_TRUE(Services::Has<PlayerInput>());
    }
    EXPECT_FALSE(Services::Has<PlayerInput>());
}

TEST(InputBridgeTouchTest, InTouchModeTheMouseIsAFingerAndNoCommandsAreRegistered) {
    Engine engine;
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>()->SetScreenSize(kWindow);
    int clicks = 0;
    auto* button = AddWidget<Button>(engine, canvasObject, "btnJump", {200, 100}, {100, 50});
    button->onClick.AddListener([&clicks] { ++clicks; });
    InputBridge bridge{engine, true};
    EXPECT_FALSE(Services::Has<PlayerInput>()) << "the touch controls drive the player";
    ASSERT_TRUE(Services::Has<PointerInput>());
    PointerInput& pointer = *Services::Get<PointerInput>();
    const auto send = [&bridge](const SDL_Event& event) { bridge.HandleEvent(event, kOnePixelPerPoint, kWindow); };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 640;
    motion.motion.y = 300;
    send(motion);  // hovering is no finger
    engine.StepFrame(0.02f);
    EXPECT_TRUE(pointer.touches().empty());

    send(MouseButton(true, 640, 300));
    engine.StepFrame(0.02f);
    // An assert, not an expect, because the next line indexes the first touch.
    ASSERT_EQ(pointer.touches().size(), 1u);
    EXPECT_EQ(pointer.touches()[0].phase, TouchPhase::Began);
    motion.motion.x = 700;
    send(motion);
    engine.StepFrame(0.02f);
    ASSERT_EQ(pointer.touches().size(), 1u);
    EXPECT_EQ(pointer.touches()[0].phase, TouchPhase::Moved);
    // The finger went from x 640 to 700 since the last frame, hence 60.
    EXPECT_FLOAT_EQ(pointer.touches()[0].deltaPosition.x, 60);
    send(MouseButton(false, 700, 300));
    engine.StepFrame(0.02f);
    ASSERT_EQ(pointer.touches().size(), 1u);
    EXPECT_EQ(pointer.touches()[0].phase, TouchPhase::Ended);
    // An ended touch is listed for one frame and is gone after the next step.
    engine.StepFrame(0.02f);
    EXPECT_TRUE(pointer.touches().empty());

    // A tap on a button is a finger's tap: the button is pressed.
    send(MouseButton(true, 200, 620));
    send(MouseButton(false, 200, 620));
    engine.StepFrame(0.02f);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace sf::test
