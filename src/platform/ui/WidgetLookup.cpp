/*
 * Presses widgets by object name from code, through their own Click(), so a widget that refuses a
 * tap refuses this too. The two public functions share Press() and differ only in widget type and
 * log wording; FindInPage() is a separate search within one subtree.
 */
#include "platform/ui/WidgetLookup.h"

#include <string>

#include "base/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace sf {
namespace {

template <class Widget>
bool Press(const Engine& engine, std::string_view objectName, const char* kind) {
    Widget* widget = FindWidget<Widget>(engine, objectName);
    if (!widget) {
        LogError(std::string("No active ") + kind + " named '" + std::string(objectName) + "'");
        return false;
    }
    if (!widget->Click()) {
        LogWarning(std::string("The ") + kind + " '" + std::string(objectName) + "' is not interactable");
        return false;
    }
    return true;
}

}  // namespace

bool ClickButton(const Engine& engine, std::string_view objectName) {
    return Press<Button>(engine, objectName, "button");
}

bool ClickToggle(const Engine& engine, std::string_view objectName) {
    // Also true for a toggle that its group keeps on, since Click() reports that tap as handled.
    return Press<Toggle>(engine, objectName, "toggle");
}

GameObject* FindInPage(GameObject& root, std::string_view objectName) {
    // Tests an object before its children and goes depth first, so the first match in child order
    // wins when names repeat. Inactive objects are found too.
    if (root.name() == objectName) return &root;
    const Transform& transform = root.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        if (GameObject* found = FindInPage(transform.GetChild(i)->gameObject(), objectName)) return found;
    }
    return nullptr;
}

}  // namespace sf
