/*
 * Fills the profile page from the GameMaster hub and the checked preferences, and sends a changed
 * name back to the hub, the labels and the cloud record. Awake connects the widgets to the click
 * and rename handlers, OnShow does the full refill, and Update afterwards watches a single value,
 * the social id. A social login answers later and leaves its result in the hub, so the page learns
 * of it through that watch rather than from the login callback. Callbacks hold a reference made by
 * ref() and do nothing for the page when it yields null.
 */
#include "home/HomeProfile.h"

#include <vector>

#include "home/CharacterIcon.h"
#include "home/PlayerNames.h"
#include "match/AvatarImage.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/social/SocialLoginService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WidgetLookup.h"
#include "session/CheckedPrefs.h"
#include "session/GameMaster.h"
#include "session/ProfileKeys.h"
#include "session/TextCase.h"

namespace sf {
namespace {

// Asks Has before Get, so an unregistered service comes back as nullptr and callers can test for
// it.
template <class T>
T* FindService() {
    return Services::Has<T>() ? Services::Get<T>() : nullptr;
}

// Sends the name and its lower-case copy in one update so the two stay in step: "Anna" goes out
// with name_search "anna".
void UpdateCloudName(const std::string& name) {
    nlohmann::ordered_json fields;
    fields["name"] = name;
    fields["name_search"] = ToLowerText(name);
    GameMaster::UpdateUserData(GameMaster::UserId(), fields);
}

}  // namespace

// Clears the shared pointer only while it still names this page; a newer page whose Awake has
// already run keeps its own.
HomeProfile::~HomeProfile() {
    if (staticScript == this) staticScript = nullptr;
}

void HomeProfile::Awake() {
    staticScript = this;
    // A missing object or button is skipped, so one absent widget doesn't stop the others from
    // being wired.
    const auto wire = [this](std::string_view name, void (HomeProfile::*action)()) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) return;
        button->onClick.AddListener([self = ref(), action] {
            if (auto* page = static_cast<HomeProfile*>(self.Get())) (page->*action)();
        });
    };
    wire("btnCopyPlayerId", &HomeProfile::OnClickCopyPlayerId);
    wire("imgAvatar", &HomeProfile::OnClickAvatar);
    if (GameObject* object = Find("inputName")) {
        if (auto* input = object->GetComponent<TextInput>()) {
            input->onEndEdit.AddListener([self = ref()](const std::string& text) {
                if (auto* page = static_cast<HomeProfile*>(self.Get())) page->OnUpdatePlayerName(text);
            });
        }
    }
}

void HomeProfile::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

// The page's own widgets first: the home's top bar has its own picture and name label.
GameObject* HomeProfile::Find(std::string_view name) const {
    GameObject* own = FindInPage(gameObject(), name);
    return own != nullptr ? own : engine().Find(name, true);
}

void HomeProfile::SetText(std::string_view name, const std::string& text) const {
    if (GameObject* object = Find(name)) {
        if (auto* label = object->GetComponent<Label>()) label->SetText(text);
    }
}

// Sets the field without notifying its listeners, so a refill from code is not taken for an edit
// by the player.
void HomeProfile::SetInputText(const std::string& text) const {
    if (GameObject* object = Find("inputName")) {
        if (auto* input = object->GetComponent<TextInput>()) input->SetTextWithoutNotify(text);
    }
}

void HomeProfile::ShowName(const std::string& name) const {
    SetInputText(name);
    SetText("txtUserName", name);  // the home top bar's name
}

void HomeProfile::OnShow() {
    const CheckedPrefs* prefs = GameMaster::Prefs();
    // Without preferences every lookup gives an empty text, so the search below finds no better
    // name and nothing is renamed.
    const auto pref = [prefs](const TextPreference& key) {
        return prefs != nullptr ? prefs->GetString(key.key, key.defaultValue) : std::string();
    };
    std::string name = GameMaster::UserName();
    bool isRenamed = false;
    if (name == pref(kUserNameRandom)) {
        // Never renamed by hand: the leaderboard or social name is a better one.
        for (const TextPreference* source : {&kGcUserName, &kFbName}) {
            // The first non-empty source wins, kGcUserName before kFbName. With the first empty
            // and the second "Ann", the name becomes "Ann".
            const std::string better = pref(*source);
            if (better.empty()) continue;
            // Compared before name is overwritten; a better name equal to the present one causes
            // no hub or cloud write.
            isRenamed = better != name;
            name = better;
            break;
        }
    }
    // The hub is set first because the label and the cloud update below both read the name back
    // from it.
    if (isRenamed) GameMaster::SetUserName(name);
    ShowName(GameMaster::UserName());
    if (isRenamed) UpdateCloudName(GameMaster::UserName());
    const LevelInfo level = GameMaster::CurrLevelInfo();
    SetText("txtUserLevel", std::to_string(GameMaster::UserLevel()));
    SetText("txtUserId", GameMaster::UserId());
    SetText("txtHp", std::to_string(level.HpMax));
    SetText("txtAccuracy", std::to_string(level.Accuracy));
    SetText("txtSpeed", std::to_string(level.Speed));
    SetText("txtTeamDrovikWin", std::to_string(GameMaster::TeamDrovikWinCount()));
    SetText("txtDeathMatchWin", std::to_string(GameMaster::DeathMatchWinCount()));
    SetText("txtFriendDrovikWin", std::to_string(GameMaster::FriendDrovikWinCount()));
    // The character in use stands in the picture frame.
    if (GameObject* picture = Find("imgAvatar")) {
        if (auto* image = picture->GetComponent<Image>()) image->sprite = CharacterIconName(GameMaster::ItemIdPolicerInUser());
    }
    // Comes after the character icon is set, since it may put the social picture in the same
    // image.
    ShowSocialState();
}

// Compares the hub's social id with the one last drawn, so the widgets are touched only when it
// differs.
void HomeProfile::Update() {
    if (GameMaster::FbId() != shownFbId) ShowSocialState();
}

void HomeProfile::ShowSocialState() {
    // Remembering the id here is what stops Update from redrawing on the next frame.
    shownFbId = GameMaster::FbId();
    // The linked social name under the picture; the hint to link shows while there is none.
    const std::string socialName = GameMaster::FbId().empty() ? std::string() : GameMaster::FbName();
    SetText("txtSocialName", socialName);
    if (GameObject* hint = Find("txtLinkSocial")) hint->SetActive(GameMaster::FbId().empty());
    // The social picture replaces the character icon once it has arrived.
    if (GameObject* picture = Find("imgAvatar")) {
        if (auto* image = picture->GetComponent<Image>()) ShowAvatar(*image, GameMaster::FbAvatar());
    }
}

void HomeProfile::OnClickCopyPlayerId() {
    GameMaster::PlaySoundClick();
    if (Device* device = FindService<Device>()) device->SetClipboardText(GameMaster::UserId());
}

// Trims first, then measures in bytes: "Al" (2) is dropped, "Ann" (3) goes on. A name with a
// banned word puts the hub's current name back in the field; an accepted one goes to the hub, both
// name widgets and the cloud.
void HomeProfile::OnUpdatePlayerName(const std::string& newName) {
    const std::string name = TrimName(newName);
    if (name.size() <= 2) return;  // too short: the field keeps what was typed
    if (ContainsBadWord(name)) {
        SetInputText(GameMaster::UserName());
        return;
    }
    GameMaster::SetUserName(name);
    ShowName(name);
    UpdateCloudName(name);
}

void HomeProfile::OnClickAvatar() {
    GameMaster::PlaySoundClick();
    SocialLoginService* social = FindService<SocialLoginService>();
    if (social == nullptr || social->IsLoggedIn() || isLinking) return;
    // Set before the request so further clicks are ignored until the answer, and so an answer
    // given at once can still clear it.
    isLinking = true;
    social->LogInWithReadPermissions(std::vector<std::string>(std::begin(kPermissions), std::end(kPermissions)),
                                     [self = ref()](const SocialLoginResult& result) {
                                         auto* page = static_cast<HomeProfile*>(self.Get());
                                         // Cleared on failure too, so the player can try again.
                                         if (page != nullptr) page->isLinking = false;
                                         if (!result.isSuccess) {
                                             Log("Social login: not linked" +
                                                 (result.error.empty() ? std::string() : " (" + result.error + ")"));
                                             return;
                                         }
                                         // The profile query keeps id, name and picture in the hub and the record.
                                         GameMaster::GetUserInfoFromFB();
                                     });
}

}  // namespace sf
