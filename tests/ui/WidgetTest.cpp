#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/device/InProcessDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/WidgetLookup.h"

namespace sf {
namespace {

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = root.AddComponent<Canvas>();
        root.AddComponent<RectTransform>();
        canvas->SetReferenceResolution({1280, 720}, 1);
        canvas->SetScreenSize({1280, 720});
    }

    // A widget object under `parent` with its rectangle placed by anchors.
    GameObject& Widget(const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                       GameObject* parent = nullptr) {
        GameObject& object = engine.CreateGameObject(name);
        object.transform().SetParent(&(parent ? *parent : root).transform());
        auto* rect = object.AddComponent<RectTransform>();
        rect->SetAnchors(anchor);
        rect->SetAnchoredPosition(position);
        rect->SetSizeDelta(size);
        return object;
    }

    Engine engine;
    GameObject& root = engine.CreateGameObject("Canvas");
    Canvas* canvas = nullptr;
};

TEST_F(WidgetTest, AnchorsPlaceRectanglesInTheParentAndFollowTheScreen) {
    // A control anchored to the bottom-right corner, 84 units in and 495 up.
    auto* corner = Widget("restoreHP", {1, 0}, {-84, 495}, {100, 100}).GetComponent<RectTransform>();
    EXPECT_EQ(corner->pivotPosition(), (Vector2{1196, 495}));
    EXPECT_EQ(corner->rect().min, (Vector2{1146, 445}));

    // Stretched anchors follow the parent's size; children nest.
    GameObject& panel = Widget("Panel", {0, 0}, {}, {0, 0});
    panel.GetComponent<RectTransform>()->SetAnchors({0.25f, 0}, {0.75f, 1});
    auto* inner = Widget("Inner", {0, 1}, {10, -10}, {20, 20}, &panel).GetComponent<RectTransform>();
    EXPECT_EQ(panel.GetComponent<RectTransform>()->rect().size(), (Vector2{640, 720}));
    EXPECT_EQ(inner->pivotPosition(), (Vector2{330, 710}));

    // A wider phone at the same height: matching the height keeps units, so the
    // canvas grows wider and right-anchored controls move with the edge.
    canvas->SetScreenSize({2560, 1080});
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    EXPECT_FLOAT_EQ(canvas->size().x, 2560 / 1.5f);
    EXPECT_FLOAT_EQ(corner->pivotPosition().x, 2560 / 1.5f - 84);

    // Moving the pivot to a point rewrites the anchored position (what a drag does).
    corner->SetPivotPosition({1000, 300});
    EXPECT_FLOAT_EQ(corner->anchoredPosition().x, 1000 - 2560 / 1.5f);
    EXPECT_FLOAT_EQ(corner->anchoredPosition().y, 300);
}

TEST_F(WidgetTest, ButtonsAreFoundByNameAndClickedOnlyWhenUsable) {
    int clicks = 0;
    auto* button = Widget("btnRetry", {0.5f, 0.5f}, {}, {200, 80}).AddComponent<Button>();
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(ClickButton(engine, "btnRetry"));
    EXPECT_EQ(clicks, 1);

    LogCapture capture;
    button->interactable = false;
    EXPECT_FALSE(ClickButton(engine, "btnRetry"));
    button->interactable = true;
    button->gameObject().SetActive(false);
    EXPECT_FALSE(ClickButton(engine, "btnRetry"));  // inactive widgets are not found
    EXPECT_FALSE(ClickButton(engine, "btnMissing"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(capture.Contains("btnMissing"));

    // A handler that removes itself and destroys its button mid-click is safe.
    button->gameObject().SetActive(true);
    int second = 0;
    const int first = button->onClick.AddListener([&] { ++second; });
    button->onClick.AddListener([&] {
        button->onClick.RemoveListener(first);
        engine.Destroy(button->gameObject());
    });
    EXPECT_TRUE(button->Click());
    engine.StepFrame(0.02f);
    EXPECT_EQ(FindWidget<Button>(engine, "btnRetry"), nullptr);
}

TEST_F(WidgetTest, TapsReachTheTopmostWidgetAndDragsDoNotClick) {
    int backClicks = 0, frontClicks = 0;
    Widget("Back", {0.5f, 0.5f}, {}, {400, 400}).AddComponent<Button>()->onClick.AddListener([&] {
        ++backClicks;
    });
    GameObject& front = Widget("Front", {0.5f, 0.5f}, {100, 0}, {100, 100});
    front.AddComponent<Button>()->onClick.AddListener([&] { ++frontClicks; });

    canvas->Tap({740, 360});  // over both: the later sibling is on top
    canvas->Tap({560, 360});  // only the back one
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);

    // An image on top blocks what is beneath; without raycastTarget it does not.
    auto* cover = Widget("Cover", {0.5f, 0.5f}, {}, {1280, 720}).AddComponent<Image>();
    canvas->Tap({740, 360});
    EXPECT_EQ(frontClicks, 1);
    cover->raycastTarget = false;
    canvas->Tap({740, 360});
    EXPECT_EQ(frontClicks, 2);

    // Press, drag past the threshold, release over the button: a drag, not a click.
    canvas->PointerDown(1, {740, 360});
    canvas->PointerMove(1, {760, 360});
    canvas->PointerUp(1, {745, 360});
    EXPECT_EQ(frontClicks, 2);
    canvas->Tap({5, 5});  // over nothing
    EXPECT_EQ(frontClicks + backClicks, 3);
}

TEST_F(WidgetTest, TogglesInAGroupKeepOneOn) {
    auto* group = root.AddComponent<ToggleGroup>();
    std::vector<std::string> changes;
    std::vector<Toggle*> toggles;
    for (const char* name : {"ToggleLow", "ToggleNormal", "ToggleHigh"}) {
        auto* toggle = Widget(name, {0.5f, 0.5f}, {}, {50, 50}).AddComponent<Toggle>();
        toggle->SetGroup(group);
        toggle->onValueChanged.AddListener(
            [&changes, name](bool on) { changes.push_back(std::string(name) + (on ? "+" : "-")); });
        toggles.push_back(toggle);
    }
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(ClickToggle(engine, "ToggleHigh"));
    EXPECT_EQ(changes, (std::vector<std::string>{"ToggleNormal-", "ToggleHigh+"}));
    EXPECT_EQ(group->activeToggle(), toggles[2]);
    changes.clear();
    EXPECT_TRUE(ClickToggle(engine, "ToggleHigh"));  // the one on stays on
    EXPECT_TRUE(changes.empty());
    group->allowSwitchOff = true;
    ClickToggle(engine, "ToggleHigh");
    EXPECT_EQ(group->activeToggle(), nullptr);

    engine.Destroy(*toggles[0]);
    engine.StepFrame(0.02f);
    EXPECT_EQ(group->toggles().size(), 2u);
}

TEST_F(WidgetTest, SlidersClampRoundAndFollowThePointer) {
    auto* slider = Widget("sliderSensitivity", {0.5f, 0.5f}, {}, {200, 20}).AddComponent<Slider>();
    slider->SetRange(0, 100);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float value) { values.push_back(value); });
    slider->SetValue(150);
    slider->SetValue(100);  // no change, no call
    slider->SetWholeNumbers(true);
    slider->SetValue(48.5f);  // halves to the even neighbour
    slider->SetValue(49.5f);
    EXPECT_EQ(values, (std::vector<float>{100, 48, 50}));

    // The slider spans x 540..740: pressing at a quarter of it sets 25.
    canvas->PointerDown(0, {590, 360});
    EXPECT_FLOAT_EQ(slider->value(), 25);
    canvas->PointerMove(0, {700, 360});
    EXPECT_FLOAT_EQ(slider->value(), 80);
    canvas->PointerUp(0, {700, 360});

    LogCapture capture;
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 80);
    EXPECT_FALSE(capture.Errors().empty());
}

TEST_F(WidgetTest, TextInputsLimitCharactersAndReportTheEndOfEditing) {
    auto* input = Widget("InputName", {0.5f, 0.5f}, {}, {300, 50}).AddComponent<TextInput>();
    input->characterLimit = 4;
    std::string ended;
    int changes = 0;
    input->onValueChanged.AddListener([&](const std::string&) { ++changes; });
    input->onEndEdit.AddListener([&](const std::string& text) { ended = text; });
    input->Type("ignored");  // not focused yet
    EXPECT_EQ(input->text(), "");
    canvas->Tap({640, 360});
    ASSERT_TRUE(input->isFocused());
    input->Type("ab\nc");
    input->Type("ไทย");  // counted in characters, cut at the limit without splitting one
    EXPECT_EQ(input->text(), "abcไ");
    input->DeleteLastCharacter();
    EXPECT_EQ(input->text(), "abc");
    input->EndEdit();
    EXPECT_EQ(ended, "abc");
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(input->isFocused());
}

TEST_F(WidgetTest, ScrollListsStackItemsAndScroll) {
    GameObject& view = Widget("ListFriend", {0.5f, 0.5f}, {}, {300, 200});
    auto* list = view.AddComponent<ScrollList>();
    GameObject& content = Widget("Content", {0, 1}, {}, {0, 0}, &view);
    list->SetContent(content.GetComponent<RectTransform>());
    list->spacing = 10;
    for (int i = 0; i < 5; ++i) {
        GameObject& item = Widget("Item" + std::to_string(i), {0.5f, 1}, {}, {300, 60}, &content);
        item.AddComponent<Label>("Friend " + std::to_string(i));
    }
    list->Layout();
    EXPECT_EQ(list->itemCount(), 5u);
    EXPECT_FLOAT_EQ(list->scrollableLength(), 5 * 60 + 4 * 10 - 200);
    const auto top = [&](int i) {
        return engine.Find("Item" + std::to_string(i))->GetComponent<RectTransform>()->rect().max.y;
    };
    EXPECT_FLOAT_EQ(top(0), 460);  // the viewport's top edge
    EXPECT_FLOAT_EQ(top(1), 390);
    list->SetNormalizedPosition(1);
    EXPECT_FLOAT_EQ(top(4) - 60, 260);  // the last item rests on the bottom edge

    // A finger dragging the list down by 70 units scrolls back by as much.
    canvas->PointerDown(0, {640, 300});
    canvas->PointerMove(0, {640, 270});
    canvas->PointerMove(0, {640, 230});
    canvas->PointerUp(0, {640, 230});
    EXPECT_NEAR(list->normalizedPosition(), 1 - 70.0f / 140, 1e-5);

    list->ClearItems();
    engine.StepFrame(0.02f);
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_FLOAT_EQ(list->scrollableLength(), 0);
}

TEST_F(WidgetTest, CanvasFollowsTheDeviceScreen) {
    InProcessDevice device;
    const ScopedService<Device> registered(&device);
    device.SetScreenSize({2400, 1080});
    engine.StepFrame(0.02f);
    EXPECT_EQ(canvas->screenSize(), (Vector2{2400, 1080}));
    EXPECT_FLOAT_EQ(canvas->size().y, 720);  // matching the height keeps 720 units
    canvas->followsDeviceScreen = false;
    device.SetScreenSize({1280, 720});
    engine.StepFrame(0.02f);
    EXPECT_EQ(canvas->screenSize(), (Vector2{2400, 1080}));
}

TEST_F(WidgetTest, ImagesClampTheirFill) {
    auto* image = Widget("imgExpProgress", {0.5f, 0.5f}, {}, {10, 10}).AddComponent<Image>();
    image->SetFillAmount(0.4f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);
    image->SetFillAmount(3);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    image->SetFillAmount(-1);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0);
}

}  // namespace
}  // namespace sf
