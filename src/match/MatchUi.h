// The match scene's panels and texts, found by name when they are first
// needed. A missing one is logged once, not searched for again, and every
// operation on it does nothing,
// so the match runs in scenes without a HUD (tests, bots, maps built first).
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/engine/ObjectRef.h"

namespace sf {

class Engine;
class GameObject;
class Label;

class MatchUi {
public:
    explicit MatchUi(Engine& engine) : engine(engine) {}

    // The object of that name, inactive ones included; null (logged once) when absent.
    GameObject* Find(const std::string& name);
    void SetActive(const std::string& name, bool isActive);
    bool IsActive(const std::string& name);
    // Shows the text on the object's Label.
    void SetText(const std::string& name, const std::string& text);
    // The text shown, empty when there is no such label.
    std::string Text(const std::string& name);

private:
    Engine& engine;
    std::map<std::string, ObjectRef<GameObject>> found;
    std::set<std::string> reported;
};

}  // namespace sf
