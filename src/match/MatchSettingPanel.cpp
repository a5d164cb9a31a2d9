/*
 * Ties the settings widgets, found by name below the panel, to the values GameMaster keeps, in
 * both directions. Awake attaches listeners that store a change the moment a widget reports it.
 * ReadControls goes the other way and uses the setters that do not notify, so showing a stored
 * value does not run those listeners. A widget that is absent or lacks its component is passed
 * over, and the others still work.
 */
#include "match/MatchSettingPanel.h"

#include <cmath>
#include <functional>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "session/GameMaster.h"

namespace sf {

namespace {

// Index i pairs with kQualityCodes[i], so both arrays must keep the same order: ToggleLow at index
// 0 stores code 1, ToggleNormal at index 1 stores code 0.
constexpr const char* kQualityToggles[3] = {"ToggleLow", "ToggleNormal", "ToggleHigh"};
// The blood toggle switches between the full effect (2) and none (0).
constexpr std::int32_t kBloodOn = 2;

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t Whole(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

// Searches depth first: a child is compared before its own subtree, and that subtree before the
// next sibling, so among equal names the first in that order wins. The root itself is not
// compared.
GameObject* FindBelow(GameObject& root, std::string_view name) {
    const Transform& transform = root.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        GameObject& object = transform.GetChild(i)->gameObject();
        if (object.name() == name) return &object;
        if (GameObject* deeper = FindBelow(object, name)) return deeper;
    }
    return nullptr;
}

}  // namespace

GameObject* MatchSettingPanel::Child(const char* name) { return FindBelow(gameObject(), name); }

void MatchSettingPanel::Awake() {
    // Listeners add up, so wiring a second time would store every change twice.
    if (isWired) return;
    isWired = true;
    const std::pair<const char*, std::function<void(std::int32_t)>> sliders[] = {
        {"sliderSoundEffect", [](std::int32_t value) { GameMaster::SetSettingSoundEffect(value); }},
        {"sliderSoundBackground", [](std::int32_t value) { GameMaster::SetSettingSoundBackground(value); }},
        {"sliderSensitivity", [](std::int32_t value) { GameMaster::SetSettingSensitivity(value); }}};
    for (const auto& [name, store] : sliders) {
        GameObject* object = Child(name);
        Slider* slider = object ? object->GetComponent<Slider>() : nullptr;
        // The listener holds its own copy of store, because the sliders array ends with Awake
        // while the listener stays in the widget.
        if (slider) slider->onValueChanged.AddListener([store](float value) { store(Whole(value)); });
    }
    const std::pair<const char*, std::function<void(bool)>> toggles[] = {
        {"toggleAutoShot", [](bool isOn) { GameMaster::SetSettingAutoShot(isOn ? 1 : 0); }},
        {"toggleShadow", [](bool isOn) { GameMaster::SetSettingShadow(isOn ? 1 : 0); }},
        {"toggleBlood", [](bool isOn) { GameMaster::SetSettingBloodEffect(isOn ? kBloodOn : 0); }}};
    for (const auto& [name, store] : toggles) {
        GameObject* object = Child(name);
        Toggle* toggle = object ? object->GetComponent<Toggle>() : nullptr;
        if (toggle) toggle->onValueChanged.AddListener(store);
    }
    for (int i = 0; i < 3; ++i) {
        GameObject* object = Child(kQualityToggles[i]);
        Toggle* toggle = object ? object->GetComponent<Toggle>() : nullptr;
        if (toggle) {
            toggle->onValueChanged.AddListener([i](bool isOn) {
                // A toggle going off reports too, with false. Storing only on true keeps the code
                // of the toggle that went on, whichever of the two reports last.
                if (isOn) GameMaster::SetSettingQuality(kQualityCodes[i]);
            });
        }
    }
}

void MatchSettingPanel::ReadControls() {
    const std::pair<const char*, std::int32_t> sliders[] = {{"sliderSoundEffect", GameMaster::SettingSoundEffect()},
                                                            {"sliderSoundBackground", GameMaster::SettingSoundBackground()},
                                                            {"sliderSensitivity", GameMaster::SettingSensitivity()}};
    for (const auto& [name, value] : sliders) {
        GameObject* object = Child(name);
        if (Slider* slider = object ? object->GetComponent<Slider>() : nullptr)
            slider->SetValueWithoutNotify(static_cast<float>(value));
    }
    // Automatic fire and shadows count as on only at exactly 1, while blood needs 2 or more, so a
    // stored blood value of 1 shows as off.
    const std::pair<const char*, bool> toggles[] = {{"toggleAutoShot", GameMaster::SettingAutoShot() == 1},
                                                    {"toggleShadow", GameMaster::SettingShadow() == 1},
                                                    {"toggleBlood", GameMaster::SettingBloodEffect() >= kBloodOn}};
    for (const auto& [name, isOn] : toggles) {
        GameObject* object = Child(name);
        if (Toggle* toggle = object ? object->GetComponent<Toggle>() : nullptr) toggle->SetIsOnWithoutNotify(isOn);
    }
    for (int i = 0; i < 3; ++i) {
        GameObject* object = Child(kQualityToggles[i]);
        // The three codes differ, so at most one toggle ends up on; a stored code outside the list
        // leaves them all off.
        if (Toggle* toggle = object ? object->GetComponent<Toggle>() : nullptr)
            toggle->SetIsOnWithoutNotify(GameMaster::SettingQuality() == kQualityCodes[i]);
    }
}

}  // namespace sf
