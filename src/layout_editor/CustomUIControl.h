// The control layout editor panel: copies of the fourteen match controls placed
// from the hub's stored layout each time the panel opens (by the same routine the
// match uses), the right- and left-handed presets, reset, save (all 42 values in
// one store batch) and closing, which asks before dropping unsaved moves. It keeps
// no layout of its own: the copies' positions are the only state.
#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "session/GameMaster.h"

namespace sf {

class GameObject;
class RectTransform;

class CustomUIControl : public Component {
public:
    static inline CustomUIControl* staticScript = nullptr;

    ~CustomUIControl() override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void OnClickChangeSettingUIToLeft();
    void OnClickChangeSettingUIToRight();
    void OnClickReset();
    void OnClickSaveUI();
    void OnClickHidePanelSaveOk();
    void OnClickHideCustomUI();
    void OnClickQuitNoSave();
    void OnClickCancelQuit();
    void OnClickSaveAndQuit();

    // The layout the copies show now, as it would be saved.
    ControlLayout ShownLayout() const;
    // The copy of one control, or null.
    RectTransform* ControlRect(MatchControl control) const;

private:
    void ApplyLayout(const ControlLayout& layout);
    void ShowPresetButton(bool isLeftShown);
    void SaveUI();
    void ResetToDefaut();
    void Close();
    GameObject* Find(std::string_view name) const;
    RectTransform* FindRect(const std::string& name) const;
    void SetActive(std::string_view name, bool isActive) const;
    void WireButtons();
};

}  // namespace sf
