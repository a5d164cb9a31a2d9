/*
 * Toggles and their group drive each other: a toggle turning on tells its group, which turns the
 * others off through SetIsOn(). Turning off never calls the group back, so this ends after one
 * round. Each side holds the other by ObjectRef and checks it on use.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/ui/ToggleGroup.h"

namespace sf {

void Toggle::SetIsOn(bool on) { Change(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Change(on, false); }

void Toggle::Change(bool on, bool notify) {
    if (isOnValue == on) return;
    isOnValue = on;
    // The others go off, with their events, before this toggle's own event runs.
    // SetIsOnWithoutNotify() silences only this toggle, not them.
    if (on && groupValue) groupValue->NotifyTurnedOn(*this);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (groupValue.Get() == group) return;
    if (ToggleGroup* previous = groupValue.Get()) previous->Unregister(*this);
    groupValue = group ? group->ref().Cast<ToggleGroup>() : ObjectRef<ToggleGroup>();
    if (!group) return;
    group->Register(*this);
    // A newcomer that is on wins over the member that was on before.
    if (isOnValue) group->NotifyTurnedOn(*this);
}

bool Toggle::Click() {
    if (!IsInteractable()) return false;
    const ToggleGroup* group = groupValue.Get();
    // The tap counts as handled although nothing changes.
    if (isOnValue && group && !group->allowSwitchOff) return true;
    SetIsOn(!isOnValue);
    return true;
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    // Callers loop over this copy, so handlers may join or leave the group meanwhile.
    std::vector<Toggle*> alive;
    for (const auto& member : members) {
        if (Toggle* toggle = member.Get()) alive.push_back(toggle);
    }
    return alive;
}

Toggle* ToggleGroup::activeToggle() const {
    for (Toggle* toggle : toggles()) {
        if (toggle->isOn()) return toggle;
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    // allowSwitchOff restricts taps only, so it is not consulted here.
    for (Toggle* toggle : toggles()) toggle->SetIsOn(false);
}

void ToggleGroup::Register(Toggle& toggle) {
    // Joining also clears out references to toggles that are gone.
    std::erase_if(members, [](const auto& member) { return !member; });
    if (!std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.Get() == &toggle; })) {
        members.push_back(toggle.ref().Cast<Toggle>());
    }
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase_if(members, [&](const auto& member) { return !member || member.Get() == &toggle; });
}

void ToggleGroup::NotifyTurnedOn(Toggle& toggle) {
    for (Toggle* other : toggles()) {
        if (other != &toggle && other->isOn()) other->SetIsOn(false);
    }
}

}  // namespace sf
