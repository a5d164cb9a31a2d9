/*
 * Lets the player replace the profile on this device with the one in another account's cloud
 * record. A chosen source yields an id, the id yields a list of user ids, each of these becomes a
 * row that loads its own record, and a click on a row copies that record into the checked
 * preferences. Answers arrive later, so listRequest numbers each opening of the list and answers
 * carrying an older number are dropped. offeredIds ties the steps together: ReceiveList fills it,
 * and Recover accepts an id only while it is in there.
 */
#include "home/HomeProfileRecovery.h"

#include <vector>

#include "home/CharacterIcon.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/social/SocialLoginService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/WidgetLookup.h"
#include "session/CheckedPrefs.h"
#include "session/GameMaster.h"
#include "session/ProfileKeys.h"

namespace sf {
namespace {

constexpr std::string_view kListContent = "ListRecoveryAccountContent";
constexpr std::string_view kSpinner = "loading360";
constexpr std::string_view kNoData = "NoData";
constexpr const char* kIdQuery = "/me?fields=id";

std::int32_t ReadInt(const CloudJson& record, std::string_view member, std::int32_t fallback) {
    return static_cast<std::int32_t>(ReadCloudInteger(record, member, fallback));
}

// Searches below the given row, since the rows share the same child names; a missing child or
// label is skipped.
void SetChildText(GameObject& entry, std::string_view child, const std::string& text) {
    if (Transform* found = entry.transform().Find(child)) {
        if (auto* label = found->gameObject().GetComponent<Label>()) label->SetText(text);
    }
}

}  // namespace

// ---- One entry

std::string ItemRecoveryAccount::IconName() const {
    // The policer's icon goes first and the gangster's is used when that id is 0 or less: ids 0
    // and 3201 give the icon of 3201.
    return CharacterIconName(itemPolicerId > 0 ? itemPolicerId : itemGangsterId);
}

// Keeps the id before asking, so the answer can be matched to it and a click can pass it on. The
// row is hidden first and stays hidden if no record comes back.
void ItemRecoveryAccount::FillUserDataFromDB(const std::string& userId) {
    currUserId = userId;
    gameObject().SetActive(false);  // shown once its record arrived
    GameMaster::GetUserInfoFromDB(userId, [self = ref()](const std::optional<CloudJson>& record,
                                                         const std::string& answeredId) {
        auto* entry = static_cast<ItemRecoveryAccount*>(self.Get());
        // Drops the answer when the row is gone, when the row has since been given another id, or
        // when there is no record.
        if (entry == nullptr || answeredId != entry->currUserId || !record) return;
        entry->userName = ReadCloudText(*record, "name", "Player");
        entry->userLevel = ReadInt(*record, "level", 1);
        entry->userAvatar = ReadCloudText(*record, "avatar", "");
        entry->itemPolicerId = ReadInt(*record, "policer_in_use", 3101);
        entry->itemGangsterId = ReadInt(*record, "gangter_in_use", 3201);
        GameObject& object = entry->gameObject();
        object.SetActive(true);
        SetChildText(object, "txtUserName", entry->userName);
        SetChildText(object, "txtLevel", std::to_string(entry->userLevel));
        // No picture is drawn from an address; the character's icon stands in.
        if (Transform* picture = object.transform().Find("imgAvatar")) {
            if (auto* image = picture->gameObject().GetComponent<Image>()) image->sprite = entry->IconName();
        }
    });
}

// Hands the id to the page through its static pointer; Recover there decides whether the copy may
// go ahead.
void ItemRecoveryAccount::OnClickRecovery() {
    GameMaster::PlaySoundClick();
    if (HomeProfileRecovery* recovery = HomeProfileRecovery::staticScript) recovery->Recover(currUserId);
}

// ---- The panels

HomeProfileRecovery::~HomeProfileRecovery() {
    if (staticScript == this) staticScript = nullptr;
}

// Publishes the page for its rows, then wires the buttons from a table and prepares the scrolling
// list. Widgets that are not found are passed over.
void HomeProfileRecovery::Awake() {
    staticScript = this;
    const std::pair<std::string_view, void (HomeProfileRecovery::*)()> buttons[] = {
        {"btnRecoverAccount", &HomeProfileRecovery::OnClickRecoverAccount},
        {"btnHideRecoverAccount", &HomeProfileRecovery::OnClickHideRecoverAccount},
        {"btnRecoverByGameCenter", &HomeProfileRecovery::OnClickRecoverByGameCenter},
        {"btnRecoverByFacebook", &HomeProfileRecovery::OnClickRecoverByFacebook},
        {"btnHidePanelSelectRecoverAccount", &HomeProfileRecovery::OnClickHidePanelSelectRecoverAccount},
        {"btnCloseRecoverOK", &HomeProfileRecovery::OnClickCloseRecoveryOnSuccess}};
    for (const auto& [name, action] : buttons) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) continue;
        button->onClick.AddListener([self = ref(), action] {
            if (auto* recovery = static_cast<HomeProfileRecovery*>(self.Get())) (recovery->*action)();
        });
    }
    if (GameObject* list = Find("ListRecoveryAccount")) {
        auto* scroll = list->GetComponent<ScrollList>();
        // Reuses a ScrollList already on the object and adds one only if there is none.
        if (scroll == nullptr) scroll = list->AddComponent<ScrollList>();
        scroll->spacing = 8;
        scroll->padding = 8;
        if (GameObject* content = Find(kListContent)) scroll->SetContent(content->GetComponent<RectTransform>());
    }
}

void HomeProfileRecovery::OnDestroy() {
    // Guarded so that a page going away late doesn't clear the pointer of one that has taken its
    // place.
    if (staticScript == this) staticScript = nullptr;
}

// The settings page's own widgets first; the success panel is the home's.
GameObject* HomeProfileRecovery::Find(std::string_view name) const {
    GameObject* own = FindInPage(gameObject(), name);
    return own != nullptr ? own : engine().Find(name, true);
}

void HomeProfileRecovery::SetActive(std::string_view name, bool isActive) const {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

void HomeProfileRecovery::OnClickRecoverAccount() {
    GameMaster::PlaySoundClick();
    SetActive("PanelAskRecoverAccount", true);
}

void HomeProfileRecovery::OnClickHideRecoverAccount() {
    GameMaster::PlaySoundClick();
    SetActive("PanelAskRecoverAccount", false);
}

// The common start of both recovery sources. It must run before the request is sent, because the
// request captures the listRequest value raised here.
void HomeProfileRecovery::OpenList() {
    GameMaster::PlaySoundClick();
    SetActive("PanelAskRecoverAccount", false);
    SetActive("PanelSelectRecoverAccount", true);
    ++listRequest;
    // Ids from the previous list stop being recoverable as soon as a new one is opened.
    offeredIds.clear();
    if (GameObject* content = Find(kListContent)) {
        // The children are collected before any is destroyed, so removal can't shift the indexes
        // being walked.
        std::vector<GameObject*> old;
        for (std::size_t i = 0; i < content->transform().childCount(); ++i)
            old.push_back(&content->transform().GetChild(i)->gameObject());
        for (GameObject* entry : old) engine().Destroy(*entry);
    }
    SetActive(kSpinner, true);
    SetActive(kNoData, false);
    isLoading = true;
}

// Ends the loading state when there is no id to search with; both sources use it for their early
// exits.
void HomeProfileRecovery::ShowNoData() {
    isLoading = false;
    SetActive(kSpinner, false);
    SetActive(kNoData, true);
}

// Takes the id from the stored preferences, so no sign-in is asked for here. A missing store or an
// empty id ends at the no-data panel.
void HomeProfileRecovery::OnClickRecoverByGameCenter() {
    OpenList();
    const CheckedPrefs* prefs = GameMaster::Prefs();
    const std::string key = prefs != nullptr ? prefs->GetString(kGcUserId.key, "") : std::string();
    if (key.empty()) {
        ShowNoData();
        return;
    }
    GameMaster::GetListUserIdByGameCenterId(
        key, [self = ref(), request = listRequest](const std::optional<CloudJson>& entries) {
            auto* recovery = static_cast<HomeProfileRecovery*>(self.Get());
            if (recovery != nullptr && recovery->listRequest == request) recovery->ReceiveList(entries);
        });
}

// Works in two steps: the social service is asked for the id of the signed-in session, then the
// cloud for the accounts linked to that id.
void HomeProfileRecovery::OnClickRecoverByFacebook() {
    OpenList();
    SocialLoginService* social = Services::Has<SocialLoginService>() ? Services::Get<SocialLoginService>() : nullptr;
    if (social == nullptr || !social->IsLoggedIn()) {
        ShowNoData();
        return;
    }
    // The id comes from the signed-in session now, so a social id left on this device
    // (or written into its store) opens no one else's accounts.
    social->QueryGraph(kIdQuery, [self = ref(), request = listRequest](const SocialGraphResponse& answer) {
        auto* recovery = static_cast<HomeProfileRecovery*>(self.Get());
        // Tested before anything is shown, so an outdated answer can't put the no-data panel over
        // a newer list.
        if (recovery == nullptr || recovery->listRequest != request) return;
        // The body is parsed only when the answer has no error; an error, an unreadable body or a
        // missing id all end as an empty vouchedId.
        const std::optional<CloudJson> profile = answer.error.empty() ? ParseCloudObject(answer.body) : std::nullopt;
        const std::string vouchedId = profile ? ReadCloudText(*profile, "id", "") : std::string();
        if (vouchedId.empty()) {
            Log("Recovery: the social-login service vouched for no id" +
                (answer.error.empty() ? std::string() : " (" + answer.error + ")"));
            recovery->ShowNoData();
            return;
        }
        // Passes on the same request number instead of reading the counter again, so both steps
        // belong to one opening of the list.
        GameMaster::GetListUserIdByFbId(vouchedId, [self = recovery->ref(), request](const std::optional<CloudJson>& entries) {
            auto* again = static_cast<HomeProfileRecovery*>(self.Get());
            if (again != nullptr && again->listRequest == request) again->ReceiveList(entries);
        });
    });
}

// Turns the answer into rows. The spinner goes off here, although each row still waits for its own
// record and stays hidden until then.
void HomeProfileRecovery::ReceiveList(const std::optional<CloudJson>& entries) {
    isLoading = false;
    SetActive(kSpinner, false);
    GameObject* content = Find(kListContent);
    const std::string ownId = GameMaster::UserId();
    if (entries && entries->is_object() && content != nullptr) {
        for (const auto& [key, entry] : entries->items()) {
            if (!entry.is_object()) continue;
            const std::string userId = ReadCloudText(entry, "user_id", "");
            // Skips entries without an id, the player's own account and repeats. With the own id
            // "b", entries "a", "a" and "b" make one row, for "a".
            if (userId.empty() || userId == ownId || offeredIds.count(userId) != 0) continue;
            GameObject* object =
                engine().Instantiate(kEntryTemplate, Vector3{}, Quaternion::Identity(), &content->transform());
            // Every row uses the same template, so after one failure the rest are not tried.
            if (object == nullptr) break;
            object->SetName("ItemRecoveryAccount_" + userId);
            auto* item = object->AddComponent<ItemRecoveryAccount>();
            if (Transform* button = object->transform().Find("btnRecovery")) {
                if (auto* found = button->gameObject().GetComponent<Button>()) {
                    found->onClick.AddListener([itemRef = item->ref()] {
                        if (auto* it = static_cast<ItemRecoveryAccount*>(itemRef.Get())) it->OnClickRecovery();
                    });
                }
            }
            // Recorded only once the row exists, so an id without a row can't be recovered.
            offeredIds.insert(userId);
            item->FillUserDataFromDB(userId);
        }
    }
    // Judged by the rows made, not by the entries received: a list holding just the player's own
    // account shows the no-data panel, as does a failed answer.
    SetActive(kNoData, offeredIds.empty());
}

// Closing also withdraws the offer: with offeredIds empty, a recovery whose record is still on its
// way fails its second check and copies nothing.
void HomeProfileRecovery::OnClickHidePanelSelectRecoverAccount() {
    GameMaster::PlaySoundClick();
    ++listRequest;  // an answer still on its way is dropped
    offeredIds.clear();
    isLoading = false;
    SetActive("PanelSelectRecoverAccount", false);
}

// Fetches the record afresh instead of using what the row loaded, then checks the id against the
// offered list both before asking and after the answer.
void HomeProfileRecovery::Recover(const std::string& userId) {
    if (offeredIds.count(userId) == 0) {
        LogError("Recovery: account " + userId + " is not in the list offered; nothing copied");
        return;
    }
    // One recovery at a time; clicks made while a record is being fetched are ignored.
    if (isRecovering) return;
    isRecovering = true;
    GameMaster::GetUserInfoFromDB(userId, [self = ref(), userId](const std::optional<CloudJson>& record,
                                                                 const std::string& answeredId) {
        auto* recovery = static_cast<HomeProfileRecovery*>(self.Get());
        if (recovery == nullptr) return;
        // Cleared before the checks below, so a missing or rejected record doesn't block the next
        // attempt.
        recovery->isRecovering = false;
        // The offer is tested again because the list may have been closed or reopened during the
        // wait.
        if (!record || answeredId != userId || recovery->offeredIds.count(userId) == 0) return;
        recovery->CopyRecord(*record);
    });
}

// Gathers the values, writes them together, and only after a successful write reloads the hub and
// shows the success panel. The account's user id and name are not among the values written.
void HomeProfileRecovery::CopyRecord(const CloudJson& record) {
    CheckedPrefs* prefs = GameMaster::Prefs();
    if (prefs == nullptr) return;
    // One batch: the profile is either the old one or the recovered one, never half of each.
    std::vector<CheckedWrite> writes{
        {std::string(kUserLevel.key), ReadInt(record, "level", 1)},
        {std::string(kUserExp.key), ReadInt(record, "exp", 0)},
        {std::string(kUserCoin.key), ReadInt(record, "coin", 100)},
        {std::string(kTeamDrovikWinCount.key), ReadInt(record, "team_win", 0)},
        {std::string(kDeathMatchWinCount.key), ReadInt(record, "deathmatch_win", 0)},
        {std::string(kFriendDrovikWinCount.key), ReadInt(record, "friend_win", 0)},
    };
    // Texts are added only when the record has them; an empty one leaves the value on this device
    // as it is.
    const std::pair<const char*, const TextPreference*> texts[] = {{"list_item", &kListUserItem},
                                                                   {"user_list_mission", &kUserListMission}};
    for (const auto& [member, key] : texts) {
        const std::string value = ReadCloudText(record, member, "");
        if (!value.empty()) writes.push_back({std::string(key->key), value});
    }
    // For these ids 0 means nothing to copy. An "unlock_mission" of 4 is written, while a missing
    // one reads as 0 and keeps the local value.
    const std::pair<const char*, const IntPreference*> ids[] = {{"policer_in_use", &kItemIdPolicerInUse},
                                                                {"gangter_in_use", &kItemIdGangterInUse},
                                                                {"unlock_mission", &kUserUnlockMission}};
    for (const auto& [member, key] : ids) {
        const std::int32_t value = ReadInt(record, member, 0);
        if (value > 0) writes.push_back({std::string(key->key), value});
    }
    // On failure it returns before the reload, so the hub keeps its data and the success panel
    // stays closed.
    if (!prefs->SetValues(writes)) {
        LogError("Recovery: the profile could not be written; nothing changed");
        return;
    }
    // The hub must read the preferences again, or it would go on with the values from before the
    // copy.
    GameMaster::ReloadAllUserData();
    // Lets the close button of the success panel act; CopyRecord sets it after a completed write.
    hasRecovered = true;
    SetActive("PanelRecoverOK", true);
}

void HomeProfileRecovery::OnClickCloseRecoveryOnSuccess() {
    if (!hasRecovered) return;  // the panel also opens for the home's own checks
    // Reset before the scene load, so a second click on the button does nothing.
    hasRecovered = false;
    SetActive("PanelAskRecoverAccount", false);
    SetActive("PanelSelectRecoverAccount", false);
    engine().LoadScene(1);
}

}  // namespace sf
