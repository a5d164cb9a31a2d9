// Keeps at most one of its toggles on (quality Low/Normal/High and the like).
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class Toggle;

class ToggleGroup : public Component {
public:
    // With false, the toggle that is on stays on when tapped.
    bool allowSwitchOff = false;

    // The member toggles that still exist, in the order they joined.
    std::vector<Toggle*> toggles() const;
    Toggle* activeToggle() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Turns every other member off (notifying them) after `toggle` turned on.
    void NotifyTurnedOn(Toggle& toggle);

    std::vector<ObjectRef<Toggle>> members;
};

}  // namespace sf
