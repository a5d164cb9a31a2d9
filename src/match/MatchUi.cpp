/*
 * Turns names into scene objects for the match code and remembers both outcomes: hits as
 * references in found, misses in reported. The other methods go through Find, so they share its
 * cache and turn a null result into no action, false or an empty text.
 */
#include "match/MatchUi.h"

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Label.h"

namespace sf {

GameObject* MatchUi::Find(const std::string& name) {
    if (const auto known = found.find(name); known != found.end()) {
        // A cached object that has since been destroyed is dropped and the name searched afresh,
        // so a replacement of the same name is picked up.
        if (GameObject* object = known->second.Get(); object && !object->isDestroyed()) return object;
        found.erase(known);
    }
    // A scene's HUD is there from its start: a name found missing once is not searched again.
    if (reported.count(name) != 0) return nullptr;
    GameObject* object = engine.Find(name, true);
    if (!object) {
        reported.insert(name);
        LogWarning("Match scene has no \"" + name + "\"; it is left out");
        return nullptr;
    }
    found[name] = object->ref();
    return object;
}

void MatchUi::SetActive(const std::string& name, bool isActive) {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

bool MatchUi::IsActive(const std::string& name) {
    const GameObject* object = Find(name);
    return object && object->activeSelf();
}

void MatchUi::SetText(const std::string& name, const std::string& text) {
    GameObject* object = Find(name);
    if (!object) return;
    if (Label* label = object->GetComponent<Label>()) label->SetText(text);
}

std::string MatchUi::Text(const std::string& name) {
    GameObject* object = Find(name);
    const Label* label = object ? object->GetComponent<Label>() : nullptr;
    // An object without a Label also gives the empty text.
    return label ? label->text() : std::string();
}

}  // namespace sf
