// The settings page: sound, music and look sensitivity sliders, graphics quality,
// blood effect, language, auto-shot and shadows, each written to the hub at once (the
// renderer takes quality and shadows as they change); the control layout editor; and
// the account deletion, which clears this device only after every cloud record is gone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace sf {

class GameObject;

class HomeSettingUI : public Component {
public:
    static inline HomeSettingUI* staticScript = nullptr;

    // A slider's value as stored: the nearest whole number, halves to the even neighbour.
    static std::int32_t RoundSliderValue(float value);

    ~HomeSettingUI() override;
    void Awake() override;
    void OnDestroy() override;

    // The page became visible (from the home's ShowSettingUI): the controls are re-read.
    void OnShow();

    void HandleChangeSoundEffect(float value);
    void HandleChangeSoundBackground(float value);
    void HandleChangeSensitivity(float value);
    void OnClickUseLanguage(int languageId);
    void OnChangeSettingQuality(int toggle, bool isOn);  // toggle 0 low, 1 normal, 2 high
    void OnChangeSettingBloodEffect(int toggle, bool isOn);
    void OnClickChangeToAutoShot(bool isOn);
    void OnClickChangeToShadow(bool isOn);
    void OnClickOpenCustomUi();

    void OnClickShowDeleteAccount();
    void OnClickCloseDeleteAccount();
    void OnClickDeleteAccount();
    void OnClickCloseDeleteAccountComplete();

    bool isDeleting = false;

private:
    GameObject* Find(std::string_view name) const;
    void SetActive(std::string_view name, bool isActive) const;
    void WireControls();
    void ReadControls();
    void SetLanguageButtons();
    void FinishDeletion(bool isDeleted);
};

}  // namespace sf
