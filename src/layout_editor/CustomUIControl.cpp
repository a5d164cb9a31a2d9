/*
 * Runs the layout editor panel: opening it places the copies from the stored layout, the buttons
 * move them to a preset, and saving reads their positions back into the store. Awake wires the
 * buttons by name once, and OnEnable reloads at each opening, which is also how unsaved moves are
 * dropped. Presets and reset change only what is shown; nothing reaches the store until SaveUI
 * runs.
 */
#include "layout_editor/CustomUIControl.h"

#include <functional>

#include "layout_editor/ControlLayoutPresets.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WidgetLookup.h"

namespace sf {
CustomUIControl::~CustomUIControl() {
    // Another editor may have put itself here in its own Awake; the test keeps this one from
    // clearing that pointer.
    if (staticScript == this) staticScript = nullptr;
}

void CustomUIControl::Awake() {
    staticScript = this;
    // Wired here and not in OnEnable, since every reopening would add another listener and one
    // click would then run its handler several times.
    WireButtons();
}

void CustomUIControl::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

GameObject* CustomUIControl::Find(std::string_view name) const { return FindInPage(gameObject(), name); }

RectTransform* CustomUIControl::FindRect(const std::string& name) const {
    GameObject* object = Find(name);
    return object != nullptr ? object->GetComponent<RectTransform>() : nullptr;
}

void CustomUIControl::SetActive(std::string_view name, bool isActive) const {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

RectTransform* CustomUIControl::ControlRect(MatchControl control) const {
    for (const ControlWidget& widget : EditorControlWidgets()) {
        if (widget.control == control) return FindRect(widget.objectName);
    }
    return nullptr;
}

void CustomUIControl::WireButtons() {
    const std::pair<std::string_view, void (CustomUIControl::*)()> buttons[] = {
        {"btnLeft", &CustomUIControl::OnClickChangeSettingUIToLeft},
        {"btnRight", &CustomUIControl::OnClickChangeSettingUIToRight},
        {"btnReset", &CustomUIControl::OnClickReset},
        {"btnSaveUI", &CustomUIControl::OnClickSaveUI},
        {"btnHidePanelSaveOk", &CustomUIControl::OnClickHidePanelSaveOk},
        {"btnHideCustomUI", &CustomUIControl::OnClickHideCustomUI},
        {"btnQuitNoSave", &CustomUIControl::OnClickQuitNoSave},
        {"btnCancelQuit", &CustomUIControl::OnClickCancelQuit},
        {"btnSaveAndQuit", &CustomUIControl::OnClickSaveAndQuit}};
    for (const auto& [name, action] : buttons) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        // A button that is absent from the page is passed over and the others are still wired.
        if (button == nullptr) continue;
        // The listener holds a reference instead of a bare this, and looks the editor up at each
        // click; when that yields null the click does nothing.
        button->onClick.AddListener([self = ref(), action] {
            if (auto* editor = static_cast<CustomUIControl*>(self.Get())) (editor->*action)();
        });
    }
}

void CustomUIControl::OnEnable() {
    const ControlLayout stored = GameMaster::SettingControlLayout();
    ApplyLayout(stored);
    // Fire2 on anchor 1 means the layout is right-handed, so the button offered is the one that
    // switches to left.
    ShowPresetButton(stored[static_cast<std::size_t>(MatchControl::Fire2)].anchor == 1);
    SetActive("PanelConfirmQuit", false);
    SetActive("PanelSaveOk", false);
}

void CustomUIControl::ApplyLayout(const ControlLayout& layout) {
    ApplyControlLayout(layout, EditorControlWidgets(), [this](const std::string& name) { return FindRect(name); });
}

void CustomUIControl::ShowPresetButton(bool isLeftShown) {
    // Exactly one of the two is switched on, the one leading to the other preset.
    SetActive("btnLeft", isLeftShown);
    SetActive("btnRight", !isLeftShown);
}

ControlLayout CustomUIControl::ShownLayout() const {
    // With the stored layout as fallback, a missing copy reports its stored x and y, so it neither
    // counts as moved on closing nor loses its place on saving.
    return LayoutFromWidgets([this](const std::string& name) { return FindRect(name); },
                             GameMaster::SettingControlLayout());
}

void CustomUIControl::OnClickChangeSettingUIToLeft() {
    GameMaster::PlaySoundClick();
    ShowPresetButton(false);
    ApplyLayout(LeftHandedLayout());
}

void CustomUIControl::OnClickChangeSettingUIToRight() {
    GameMaster::PlaySoundClick();
    // The right-handed preset is also the reset layout, so both buttons share this path.
    ResetToDefaut();
}

void CustomUIControl::OnClickReset() {
    GameMaster::PlaySoundClick();
    ResetToDefaut();
}

void CustomUIControl::ResetToDefaut() {
    ShowPresetButton(true);
    ApplyLayout(RightHandedLayout());
}

void CustomUIControl::SaveUI() { GameMaster::SaveSettingControllerUI(ShownLayout()); }

void CustomUIControl::OnClickSaveUI() {
    GameMaster::PlaySoundClick();
    SaveUI();
    SetActive("PanelSaveOk", true);
}

void CustomUIControl::OnClickHidePanelSaveOk() {
    GameMaster::PlaySoundClick();
    SetActive("PanelSaveOk", false);
}

void CustomUIControl::OnClickHideCustomUI() {
    GameMaster::PlaySoundClick();
    // Both sides are whole numbers here: a copy at 89.3 with 89 stored rounds to 89 and does not
    // raise the question.
    const ControlLayout shown = ShownLayout();
    const ControlLayout stored = GameMaster::SettingControlLayout();
    for (std::size_t i = 0; i < kMatchControlCount; ++i) {
        // Only the positions count: a preset switched back and forth keeps its anchors.
        if (shown[i].x != stored[i].x || shown[i].y != stored[i].y) {
            // The panel stays open behind the question; its buttons then quit without saving,
            // cancel, or save and quit.
            SetActive("PanelConfirmQuit", true);
            return;
        }
    }
    Close();
}

void CustomUIControl::OnClickQuitNoSave() {
    GameMaster::PlaySoundClick();
    SetActive("PanelConfirmQuit", false);
    // Nothing is restored here, because the next OnEnable places the copies from the store again.
    Close();
}

void CustomUIControl::OnClickCancelQuit() {
    GameMaster::PlaySoundClick();
    SetActive("PanelConfirmQuit", false);
}

void CustomUIControl::OnClickSaveAndQuit() {
    GameMaster::PlaySoundClick();
    // Saved before closing, while the copies still show the layout to be stored.
    SaveUI();
    SetActive("PanelConfirmQuit", false);
    Close();
}

// Deactivates the panel without destroying it, so the wired buttons serve the next opening.
void CustomUIControl::Close() { gameObject().SetActive(false); }

}  // namespace sf
