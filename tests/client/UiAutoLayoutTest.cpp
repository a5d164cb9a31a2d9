// Widget trees built without a layout become a pressable centred column.
#include <gtest/gtest.h>

#include "client/UiAutoLayout.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace sf::test {
namespace {

// The child gets no RectTransform here. Unless a test adds one, the object has no layout of its
// own and is left for UiAutoLayout to place.
GameObject& Child(Engine& engine, const char* name, GameObject& parent) {
    GameObject& object = engine.CreateGameObject(name);
    object.transform().SetParent(&parent.transform(), false);
    return object;
}

TEST(UiAutoLayout, APanelAndItsButtonsStackAsRowsThatTakeTaps) {
    Engine engine;
    GameObject& root = engine.CreateGameObject("Canvas");
    Child(engine, "txtStatus", root).AddComponent<Label>("LOADING");
    GameObject& panel = Child(engine, "LoadDataError", root);
    panel.AddComponent<Label>("NETWORK_ERROR");
    int retries = 0;
    GameObject& retry = Child(engine, "btnRetry", panel);
    retry.AddComponent<Label>("RETRY");
    retry.AddComponent<Button>()->onClick.AddListener([&retries] { ++retries; });
    GameObject& hidden = Child(engine, "btnSkip", panel);
    hidden.AddComponent<Button>();
    // Hidden before the first Update, so it must take no row until it is shown again below.
    hidden.SetActive(false);
    GameObject& laidOut = Child(engine, "Placed", root);
    // This child brings its own RectTransform, which marks it as already placed; Update must not
    // move it into the column.
    RectTransform* ownRect = laidOut.AddComponent<RectTransform>();
    ownRect->SetAnchoredPosition({300, 200});

    UiAutoLayout layout;
    layout.Update(engine);
    // No Canvas was added to the root by the test, so finding one shows that Update created it.
    const Canvas* canvas = root.GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    const UiRect status =
        root.transform().Find("txtStatus")->gameObject().GetComponent<RectTransform>()->rect();
    const UiRect error = panel.GetComponent<RectTransform>()->rect();
    const UiRect button = retry.GetComponent<RectTransform>()->rect();
    // One column, top to bottom, centred on the canvas.
    EXPECT_GT(status.min.y, error.max.y - 0.01f);
    // y points up, so a higher row's min.y lies at or above the next row's max.y. The 0.01 lets
    // rows touch.
    EXPECT_GT(error.min.y, button.max.y - 0.01f);
    EXPECT_NEAR(button.center().x, canvas->size().x / 2, 0.01f);
    // The midpoint between the top of the first row and the bottom of the last is the column's
    // centre. A row kept for the hidden button would push that midpoint off the canvas centre.
    EXPECT_NEAR((status.max.y + button.min.y) / 2, canvas->size().y / 2, 0.01f);
    EXPECT_EQ(ownRect->anchoredPosition(), (Vector2{300, 200})) << "a widget's own layout is kept";

    Canvas* pressable = root.GetComponent<Canvas>();
    // The rect is in canvas units while Tap takes scaled coordinates, hence the multiplication by
    // scaleFactor.
    pressable->Tap(button.center() * pressable->scaleFactor());
    EXPECT_EQ(retries, 1);

    // Showing the hidden button makes room for it under the first.
    hidden.SetActive(true);
    layout.Update(engine);
    const UiRect skip = hidden.GetComponent<RectTransform>()->rect();
    // The retry button's rect is read afresh, since adding a row to a centred column can move the
    // rows already there.
    EXPECT_GT(retry.GetComponent<RectTransform>()->rect().min.y, skip.max.y - 0.01f);
    EXPECT_EQ(engine.FindObjectsOfType<Canvas>().size(), 1u) << "a tree is adopted once";
}

}  // namespace
}  // namespace sf::test
