/*
 * Builds the invite panel and its loading screen from one template, lists the user's friends and
 * hands the room's map over for loading. SetParams has to come before the panel is activated,
 * because OnEnable asks for the friends and the answer creates rows from the stored map, room and
 * mode. That answer may come at once or much later, so a counter ties it to the opening that
 * asked. Playing fills in the loading screen, shows it and hides the list.
 */
#include "match/ListFriendToInvite.h"

#include "match/BattleMaps.h"
#include "match/LoadingInGameScene.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/room/RoomService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/WidgetLookup.h"
#include "session/GameMaster.h"

namespace sf {

ListFriendToInvite* ListFriendToInvite::AddToScene(Engine& engine) {
    GameObject* root = engine.templates().Contains(kPanelTemplate)
                           ? engine.Instantiate(kPanelTemplate, {}, Quaternion::Identity())
                           : nullptr;
    if (!root) return nullptr;
    // Looked up below the panel's own root: the home's mission board has a "LoadingUI" and a
    // "txtMapName" of its own, and a play button that showed the board's hidden screen loaded nothing.
    const auto find = [root](std::string_view name) { return FindInPage(*root, name); };
    GameObject* panel = find("ListFriendInviteUI");
    GameObject* loadingScreen = find("LoadingUI");
    // Only these two are required. Other widgets may be missing from the template; their pointers
    // stay null and are tested before use.
    if (!panel || !loadingScreen) {
        LogError("ListFriendToInvite: \"" + std::string(kPanelTemplate) + "\" lacks its list or loading screen");
        return nullptr;
    }
    // The map is not set here; OnClickPlayGame passes it on before the screen is shown.
    auto* loading = loadingScreen->AddComponent<LoadingInGameScene>();
    if (GameObject* bar = find("imgLoadingProgress")) loading->imageProgressBar = bar->GetComponent<Image>();
    loading->txtHealthNotice1 = find("txtHealthNotice1");
    loading->txtHealthNotice2 = find("txtHealthNotice2");
    loading->txtHealthNotice3 = find("txtHealthNotice3");
    auto* list = panel->AddComponent<ListFriendToInvite>();
    list->ListFriendContent = find("ListFriendContent");
    list->loading360 = find("loading360");
    list->NoFriend = find("NoFriend");
    list->LoadingUI = loadingScreen;
    if (GameObject* picture = find("LoadingBg")) list->LoadingBg = picture->GetComponent<Image>();
    if (GameObject* title = find("txtMapName")) list->txtMapName = title->GetComponent<Label>();
    if (GameObject* scroll = find("ListFriendScroll"); scroll && list->ListFriendContent) {
        auto* rows = scroll->AddComponent<ScrollList>();
        rows->spacing = 8;
        rows->SetContent(list->ListFriendContent->GetComponent<RectTransform>());
    }
    if (GameObject* play = find("btnPlayGame")) {
        if (auto* button = play->GetComponent<Button>())
            button->onClick.AddListener([self = list->ref(), list] {
                // The reference turns empty once the list is destroyed, so a later click does
                // nothing.
                if (self) list->OnClickPlayGame();
            });
    }
    return list;
}

void ListFriendToInvite::SetParams(const std::string& mapIn, const std::string& roomIn, std::int32_t modeIn) {
    map = mapIn;
    room = roomIn;
    mode = modeIn;
}

std::size_t ListFriendToInvite::RowCount() const {
    return ListFriendContent ? ListFriendContent->transform().childCount() : 0;
}

void ListFriendToInvite::ClearRows() {
    if (!ListFriendContent) return;
    Transform& content = ListFriendContent->transform();
    // Detaching a row is what lowers childCount. With Destroy alone the count would not change
    // within this frame and the loop would not end.
    while (content.childCount() > 0) {
        GameObject& row = content.GetChild(content.childCount() - 1)->gameObject();
        // Off the list now; its destruction runs at the end of the frame.
        row.transform().SetParent(nullptr, false);
        Destroy(row);
    }
}

void ListFriendToInvite::OnEnable() {
    // The first opening is 1. If the list is reopened as 2 before the answer to 1 arrives, that
    // answer no longer matches and is dropped.
    ++opening;
    if (loading360) loading360->SetActive(true);
    if (NoFriend) NoFriend->SetActive(false);
    ClearRows();
    // The timeout hides only the spinner; the request stays open, and an answer after five seconds
    // still fills the list if this opening is the current one.
    Invoke("HideSpinner", kSpinnerSeconds, [this] {
        if (loading360) loading360->SetActive(false);
    });
    if (!requestFriendList) {
        // With no source to ask, the list shows the same notice as for a missing answer or an
        // empty one.
        ShowFriends(std::nullopt);
        return;
    }
    requestFriendList([self = ref(), list = this, asked = opening](const auto& friendIds) {
        // A late answer to an earlier opening would mix two lists.
        if (self && list->opening == asked) list->ShowFriends(friendIds);
    });
}

void ListFriendToInvite::ShowFriends(const std::optional<std::vector<std::string>>& friendIds) {
    if (!friendIds || friendIds->empty()) {
        if (loading360) loading360->SetActive(false);
        if (NoFriend) NoFriend->SetActive(true);
        return;
    }
    if (NoFriend) NoFriend->SetActive(false);
    if (ListFriendContent && makeRow) {
        // Rows are appended in answer order, so this relies on OnEnable having cleared the list
        // and on one answer per opening.
        for (const std::string& friendId : *friendIds) makeRow(ListFriendContent->transform(), friendId, map, room, mode);
    }
    if (loading360) loading360->SetActive(false);
}

void ListFriendToInvite::OnClickPlayGame() {
    GameMaster::PlaySoundClick();
    const RoomService* service = Services::Has<RoomService>() ? Services::Get<RoomService>() : nullptr;
    const RoomInfo* current = service ? service->CurrentRoom() : nullptr;
    // Read from the current room rather than from the map SetParams stored; with no room the id
    // stays empty.
    const std::string mapId = current ? current->Property(kRoomPropertyMap).AsText() : std::string();
    // The room was checked when it was joined; a room left since or a changed map plays nothing.
    if (!BattleMaps::IsAcceptedRoomMap(mapId)) {
        LogWarning("ListFriendToInvite: no room map to play (\"" + mapId + "\")");
        return;
    }
    if (LoadingBg) LoadingBg->sprite = BattleMaps::LoadingPicture(mapId);
    if (txtMapName) txtMapName->SetText(BattleMaps::DisplayName(mapId));
    if (LoadingUI) {
        // The map has to be in place before activation, because the loading screen's Start begins
        // loading it.
        if (auto* loading = LoadingUI->GetComponent<LoadingInGameScene>()) loading->mapId = mapId;
        LoadingUI->SetActive(true);
    }
    // Hiding the panel also means that showing it again runs OnEnable, with a new count and a new
    // request.
    gameObject().SetActive(false);
}

}  // namespace sf
