// Finding widgets by object name, and pressing them as a player would, for
// tests and for the few places the game drives its own UI. Each lookup or
// press that finds nothing usable says why in the log.
#pragma once

#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf {

class Button;
class Toggle;

template <class Widget>
Widget* FindWidget(const Engine& engine, std::string_view objectName) {
    return engine.FindComponentOnObject<Widget>(objectName);
}

// Clicks the active button on the object with this name; false when there is
// none or it is not interactable.
bool ClickButton(const Engine& engine, std::string_view objectName);
bool ClickToggle(const Engine& engine, std::string_view objectName);

// The object with this name at or below `root`, inactive ones included (depth
// first, in child order), or null: a page's own widget even where another page
// uses the same name.
GameObject* FindInPage(GameObject& root, std::string_view objectName);

}  // namespace sf
