// How the daily screens find their widgets: the first descendant with a name,
// depth first in child order, so a panel's widgets may sit at any depth and a
// screen's own widgets come before those of a panel listed after them.
#pragma once

#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace sf {

inline GameObject* FindDailyWidgetObject(const Transform& root, std::string_view name) {
    for (std::size_t n = 0; n < root.childCount(); ++n) {
        Transform* child = root.GetChild(n);
        if (child->gameObject().name() == name) return &child->gameObject();
    }
    for (std::size_t n = 0; n < root.childCount(); ++n) {
        if (GameObject* found = FindDailyWidgetObject(*root.GetChild(n), name)) return found;
    }
    return nullptr;
}

template <class Widget>
Widget* FindDailyWidget(const Transform& root, std::string_view name) {
    GameObject* found = FindDailyWidgetObject(root, name);
    return found ? found->GetComponent<Widget>() : nullptr;
}

}  // namespace sf
