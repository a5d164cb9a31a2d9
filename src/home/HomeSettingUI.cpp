/*
 * Keeps the settings controls and GameMaster's stored values in step, and carries out the account
 * deletion. Stored values flow to the controls through ReadControls, at Awake and on each OnShow,
 * without raising change events. A player's change flows the other way, through listeners set up
 * once in WireControls, into a handler that stores it and in some cases applies it too. Deletion
 * finishes in a callback, with isDeleting guarding against a second request, and its success panel
 * leads back to scene 0 when closed. Controls are found by name, and a missing one is skipped.
 */
#include "home/HomeSettingUI.h"

#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/notifications/Notifications.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "session/CheckedPrefs.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

// The position in the array is the toggle number handed to the handlers, so the names must stay in
// low, normal, high order to match kQualityCodes.
constexpr std::string_view kQualityToggles[3] = {"ToggleLow", "ToggleNormal", "ToggleHigh"};
constexpr std::string_view kBloodToggles[3] = {"BloodToggleLow", "BloodToggleNormal", "BloodToggleHigh"};
// Quality codes by toggle (low, normal, high): 0 is normal quality. Blood codes are the toggle's own.
constexpr std::int32_t kQualityCodes[3] = {1, 0, 2};
constexpr std::string_view kDeleteError = "txtDeleteAccountError";

// Null when the service is not registered in this run, so the caller must test it.
template <class T>
T* FindService() {
    return Services::Has<T>() ? Services::Get<T>() : nullptr;
}

}  // namespace

// For example 49.5 and 50.5 both give 50, while 50.6 gives 51. The result is not clamped, so the
// range is whatever the slider allows.
std::int32_t HomeSettingUI::RoundSliderValue(float value) {
    return static_cast<std::int32_t>(std::nearbyint(value));  // the default rounding mode: halves to even
}

HomeSettingUI::~HomeSettingUI() {
    // Leaves the pointer alone when a newer page has already taken it over.
    if (staticScript == this) staticScript = nullptr;
}

void HomeSettingUI::Awake() {
    staticScript = this;
    // Done before WireControls, so the first fill happens while this page has no listeners on the
    // controls.
    ReadControls();
    // Language ids start at 1, so a stored 0 would match no button. It is replaced before
    // SetLanguageButtons reads the value back.
    if (GameMaster::SettingLanguage() == 0) GameMaster::SetSettingLanguage(1);
    SetLanguageButtons();
    WireControls();
}

void HomeSettingUI::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

GameObject* HomeSettingUI::Find(std::string_view name) const { return engine().Find(name, true); }

void HomeSettingUI::SetActive(std::string_view name, bool isActive) const {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

void HomeSettingUI::WireControls() {
    // Capturing this is fine for the helper, which is used only during this call. The listener it
    // adds lives on with the button, so it goes through ref() and checks that the page still
    // exists.
    const auto button = [this](std::string_view name, std::function<void(HomeSettingUI&)> action) {
        GameObject* object = Find(name);
        Button* found = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (found == nullptr) return;
        found->onClick.AddListener([self = ref(), action = std::move(action)] {
            if (auto* page = static_cast<HomeSettingUI*>(self.Get())) action(*page);
        });
    };
    // The "On" button is the one visible while the setting is on, so clicking it asks for off, and
    // the "Off" button asks for on. The shadow pair works the same way.
    button("btnAutoShotOn", [](HomeSettingUI& page) { page.OnClickChangeToAutoShot(false); });
    button("btnAutoShotOff", [](HomeSettingUI& page) { page.OnClickChangeToAutoShot(true); });
    button("btnShadowOn", [](HomeSettingUI& page) { page.OnClickChangeToShadow(false); });
    button("btnShadowOff", [](HomeSettingUI& page) { page.OnClickChangeToShadow(true); });
    button("btnOpenCustomUI", [](HomeSettingUI& page) { page.OnClickOpenCustomUi(); });
    button("btnShowDeleteAccount", [](HomeSettingUI& page) { page.OnClickShowDeleteAccount(); });
    button("btnCloseDeleteAccount", [](HomeSettingUI& page) { page.OnClickCloseDeleteAccount(); });
    button("btnDeleteAccount", [](HomeSettingUI& page) { page.OnClickDeleteAccount(); });
    button("btnCloseDeleteAccountComplete", [](HomeSettingUI& page) { page.OnClickCloseDeleteAccountComplete(); });

    const std::pair<std::string_view, void (HomeSettingUI::*)(float)> sliders[] = {
        {"sliderSoundEffect", &HomeSettingUI::HandleChangeSoundEffect},
        {"sliderSoundBackground", &HomeSettingUI::HandleChangeSoundBackground},
        {"sliderSensitivity", &HomeSettingUI::HandleChangeSensitivity}};
    for (const auto& [name, handler] : sliders) {
        GameObject* object = Find(name);
        Slider* slider = object != nullptr ? object->GetComponent<Slider>() : nullptr;
        if (slider == nullptr) continue;
        slider->onValueChanged.AddListener([self = ref(), handler](float value) {
            if (auto* page = static_cast<HomeSettingUI*>(self.Get())) (page->*handler)(value);
        });
    }
    // Each pass wires the quality and the blood toggle of one position. The number is captured by
    // value, so every listener keeps its own.
    for (int toggle = 0; toggle < 3; ++toggle) {
        const std::pair<std::string_view, void (HomeSettingUI::*)(int, bool)> toggles[] = {
            {kQualityToggles[toggle], &HomeSettingUI::OnChangeSettingQuality},
            {kBloodToggles[toggle], &HomeSettingUI::OnChangeSettingBloodEffect}};
        for (const auto& [name, handler] : toggles) {
            GameObject* object = Find(name);
            Toggle* found = object != nullptr ? object->GetComponent<Toggle>() : nullptr;
            if (found == nullptr) continue;
            found->onValueChanged.AddListener([self = ref(), handler, toggle](bool isOn) {
                if (auto* page = static_cast<HomeSettingUI*>(self.Get())) (page->*handler)(toggle, isOn);
            });
        }
    }
    if (const GameObject* list = Find("listBtnLanguage")) {
        for (std::size_t index = 0; index < list->transform().childCount(); ++index) {
            Button* found = list->transform().GetChild(index)->gameObject().GetComponent<Button>();
            if (found == nullptr) continue;
            // The language id is the child's position plus one: the third child selects language
            // 3. A child without a Button still uses up its id, and reordering the list changes
            // which language each button picks.
            found->onClick.AddListener([self = ref(), id = static_cast<int>(index) + 1] {
                if (auto* page = static_cast<HomeSettingUI*>(self.Get())) page->OnClickUseLanguage(id);
            });
        }
    }
}

// Also run when the page is shown again, so it must not write settings. Sliders and toggles are
// therefore set without notifying, or their handlers would store the values just read.
void HomeSettingUI::ReadControls() {
    const std::pair<std::string_view, std::int32_t> sliders[] = {
        {"sliderSoundEffect", GameMaster::SettingSoundEffect()},
        {"sliderSoundBackground", GameMaster::SettingSoundBackground()},
        {"sliderSensitivity", GameMaster::SettingSensitivity()}};
    for (const auto& [name, value] : sliders) {
        if (GameObject* object = Find(name)) {
            if (auto* slider = object->GetComponent<Slider>()) slider->SetValueWithoutNotify(static_cast<float>(value));
        }
    }
    // Turns one toggle of the group on and the others off, so the group shows a single choice.
    const auto setToggles = [this](const std::string_view (&names)[3], int onToggle) {
        for (int toggle = 0; toggle < 3; ++toggle) {
            if (GameObject* object = Find(names[toggle])) {
                if (auto* found = object->GetComponent<Toggle>()) found->SetIsOnWithoutNotify(toggle == onToggle);
            }
        }
    };
    const std::int32_t quality = GameMaster::SettingQuality();
    // Looks the stored code up in reverse: code 0 is found at position 1 and turns on
    // ToggleNormal, code 1 at position 0 turns on ToggleLow. A code not in the table leaves the
    // toggles as they are.
    for (int toggle = 0; toggle < 3; ++toggle) {
        if (kQualityCodes[toggle] == quality) setToggles(kQualityToggles, toggle);
    }
    const std::int32_t blood = GameMaster::SettingBloodEffect();
    // Blood codes equal the toggle positions, so no lookup is needed. A value outside 0 to 2
    // changes nothing.
    if (blood >= 0 && blood <= 2) setToggles(kBloodToggles, blood);
    // Only 1 counts as on; any other stored value shows the "Off" button. Shadows are read the
    // same way.
    const bool isAutoShot = GameMaster::SettingAutoShot() == 1;
    SetActive("btnAutoShotOn", isAutoShot);
    SetActive("btnAutoShotOff", !isAutoShot);
    const bool isShadow = GameMaster::SettingShadow() == 1;
    SetActive("btnShadowOn", isShadow);
    SetActive("btnShadowOff", !isShadow);
}

// Disables the button of the language in use and enables the others. With language 2 stored, the
// child at position 1 cannot be clicked.
void HomeSettingUI::SetLanguageButtons() {
    const GameObject* list = Find("listBtnLanguage");
    if (list == nullptr) return;
    const int current = GameMaster::SettingLanguage();
    for (std::size_t index = 0; index < list->transform().childCount(); ++index) {
        if (auto* found = list->transform().GetChild(index)->gameObject().GetComponent<Button>())
            found->interactable = static_cast<int>(index) + 1 != current;
    }
}

// Hides an error left by an earlier failed deletion, besides refreshing the controls.
void HomeSettingUI::OnShow() {
    ReadControls();
    SetActive(kDeleteError, false);
}

// The same rounded number is stored and applied, so what is heard matches what the slider shows
// after a re-read. A value of 74.6 is stored as 75 and sets the volume to 0.75.
void HomeSettingUI::HandleChangeSoundEffect(float value) {
    const std::int32_t volume = RoundSliderValue(value);
    GameMaster::SetSettingSoundEffect(volume);
    AudioListener::SetVolume(static_cast<float>(volume) / 100.0f);
}

void HomeSettingUI::HandleChangeSoundBackground(float value) {
    const std::int32_t volume = RoundSliderValue(value);
    GameMaster::SetSettingSoundBackground(volume);
    // The setting is already stored, so it is kept even when the scene has no music object to
    // adjust.
    if (GameObject* music = Find("BackgroundMusic")) {
        if (auto* source = music->GetComponent<AudioSource>()) source->SetVolume(static_cast<float>(volume) / 100.0f);
    }
}

void HomeSettingUI::HandleChangeSensitivity(float value) { GameMaster::SetSettingSensitivity(RoundSliderValue(value)); }

// The order matters: SetLanguageButtons reads the stored language back, and the new language must
// be loaded before the texts are filled from it.
void HomeSettingUI::OnClickUseLanguage(int languageId) {
    GameMaster::PlaySoundClick();
    GameMaster::SetSettingLanguage(languageId);
    SetLanguageButtons();
    Localize::loadLanguage(languageId);
    Localize::FillAllTexts();
}

// The event of a toggle going off is ignored, so only the newly chosen one is stored. The range
// test guards the table lookup: position 0 stores code 1, position 2 stores 2.
void HomeSettingUI::OnChangeSettingQuality(int toggle, bool isOn) {
    if (!isOn || toggle < 0 || toggle > 2) return;
    GameMaster::SetSettingQuality(kQualityCodes[toggle]);
}

void HomeSettingUI::OnChangeSettingBloodEffect(int toggle, bool isOn) {
    if (!isOn || toggle < 0 || toggle > 2) return;
    GameMaster::SetSettingBloodEffect(toggle);
}

// isOn is the state wanted, not the present one. The setting is stored as 1 or 0 and the two
// buttons are swapped to match.
void HomeSettingUI::OnClickChangeToAutoShot(bool isOn) {
    GameMaster::PlaySoundClick();
    GameMaster::SetSettingAutoShot(isOn ? 1 : 0);
    SetActive("btnAutoShotOn", isOn);
    SetActive("btnAutoShotOff", !isOn);
}

void HomeSettingUI::OnClickChangeToShadow(bool isOn) {
    GameMaster::PlaySoundClick();
    GameMaster::SetSettingShadow(isOn ? 1 : 0);
    SetActive("btnShadowOn", isOn);
    SetActive("btnShadowOff", !isOn);
}

// The editor panel is found by name in the scene, as it does not belong to this page. The event is
// logged whether or not the panel was found.
void HomeSettingUI::OnClickOpenCustomUi() {
    GameMaster::PlaySoundClick();
    SetActive("PanelCustomUI", true);
    GameMaster::LogEventAction("CUSTOMIZE_JOYSTICK");
}

void HomeSettingUI::OnClickShowDeleteAccount() {
    GameMaster::PlaySoundClick();
    // Hidden before the panel opens, so a message from an earlier try does not greet the player.
    SetActive(kDeleteError, false);
    SetActive("PanelDeleteAccount", true);
}

void HomeSettingUI::OnClickCloseDeleteAccount() {
    GameMaster::PlaySoundClick();
    SetActive("PanelDeleteAccount", false);
}

void HomeSettingUI::OnClickDeleteAccount() {
    GameMaster::PlaySoundClick();
    if (isDeleting) return;
    // Set before the request starts. If the callback ran at once and the flag were set afterwards,
    // it would stay true and block further tries.
    isDeleting = true;
    SetActive(kDeleteError, false);
    Log("OnClickDeleteAccount");
    GameMaster::DeleteAccount([self = ref()](bool isDeleted) {
        if (auto* page = static_cast<HomeSettingUI*>(self.Get())) page->FinishDeletion(isDeleted);
    });
}

void HomeSettingUI::FinishDeletion(bool isDeleted) {
    // Cleared on both outcomes, so a failed deletion can be tried again.
    isDeleting = false;
    if (!isDeleted) {
        // The local account stays, so this device can still reach the records left and try again.
        LogError("Delete account failed; the local account is kept");
        SetActive(kDeleteError, true);
        return;
    }
    // Removes both the pending notifications and those already on display, which would otherwise
    // outlast the account.
    if (Notifications* notifications = FindService<Notifications>()) {
        notifications->CancelAllScheduled();
        notifications->CancelAllDisplayed();
    }
    Log("DeleteAll in local memory");
    // Clears the whole preference store, not just the user id, and is reached only after the
    // deletion succeeded.
    if (CheckedPrefs* prefs = GameMaster::Prefs()) prefs->DeleteAll();
    SetActive("PanelDeleteAccount", false);
    Log("Delete Account Finish!!!!");
    SetActive("PanelDeleteAccountComplete", true);
    // The id is read from the preferences rather than from GameMaster, whose own values are
    // reloaded only when the completion panel is closed.
    const CheckedPrefs* prefs = GameMaster::Prefs();
    Log("userId after delete = " + (prefs != nullptr ? prefs->GetString("user_id", "") : std::string()));
}

void HomeSettingUI::OnClickCloseDeleteAccountComplete() {
    GameMaster::PlaySoundClick();
    // The hub forgets the deleted profile, so the start-up scene begins as on a fresh install.
    GameMaster::LoadSettingParams();
    GameMaster::ReloadAllUserData();
    engine().LoadScene(0);
}

}  // namespace sf
