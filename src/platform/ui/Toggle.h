// An on/off widget (ToggleGenderMale, ToggleLow...). Tapping flips it; in a
// ToggleGroup turning one on turns the others off, and the one that is on
// cannot be turned off by a tap unless the group allows none to be on.
// onValueChanged runs only when the value really changes.
#pragma once

#include "platform/engine/ObjectRef.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sf {

class ToggleGroup;

class Toggle : public Selectable {
public:
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOnValue; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return groupValue.Get(); }
    // Joins a group (null leaves it); a toggle that is on turns the others off.
    void SetGroup(ToggleGroup* group);
    // What a tap does; false when the toggle cannot be operated.
    bool Click();

    void OnPointerClick(const PointerEvent&) override { Click(); }

private:
    friend class ToggleGroup;
    void Change(bool on, bool notify);

    bool isOnValue = false;
    ObjectRef<ToggleGroup> groupValue;
};

}  // namespace sf
