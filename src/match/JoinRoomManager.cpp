/*
 * Takes the player from a chosen battle mode and map into a room, one service callback at a time.
 * A join request stores its target in members and connects; the lobby step reads those members and
 * the hub's battle mode to choose between a named room, a new room and a random match. A failed
 * random match leads to creating a room. Each step ends in a request and the next begins in a
 * listener method, so the target has to be stored before the connection starts.
 */
#include "match/JoinRoomManager.h"

#include "match/BattleMaps.h"
#include "match/RoomInviteList.h"
#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

// Cancel is centred while it stands alone and moves 140 units left when the retry button shows
// beside it.
constexpr Vector2 kCancelAlone{0, -141};
constexpr Vector2 kCancelBesideRetry{-140, -141};

void SetShown(GameObject* object, bool isShown) {
    if (object) object->SetActive(isShown);
}

}  // namespace

void JoinRoomManager::CallJointToRoom(bool isDirect, const std::string& map, const std::string& name) {
    // The hub gets the map and its index before the check for a live manager, so the selection is
    // kept even when the join itself is only logged as impossible.
    GameMaster::SetMapId(map);
    GameMaster::SetPreMapSelected(BattleMaps::SelectionIndexOf(map));
    if (!staticScript) {
        LogError("JoinRoomManager: no live manager to join " + name);
        return;
    }
    staticScript->JoinToRoom(isDirect, map, name);
}

void JoinRoomManager::Start() {
    staticScript = this;
    isDirectToRoom = false;
    directRoomName.clear();
    // Our room service never loads scenes for its clients, so there is no scene sync to turn off.
    if (RoomService* service = Service()) {
        service->AddListener(this);
        service->SetLogLevel(LogLevel::Error);
        isListening = true;
    }
    SetShown(connectErrorDesc, false);
    SetShown(btnRetry, false);
    if (btnCancel) btnCancel->SetAnchoredPosition(kCancelAlone);
    SetShown(ConnectingTitle, true);
}

void JoinRoomManager::OnDestroy() {
    if (isListening) {
        if (RoomService* service = Service()) service->RemoveListener(this);
    }
    // Cleared only while it still points here, so destroying an old manager after a newer one has
    // started leaves the newer one reachable.
    if (staticScript == this) staticScript = nullptr;
}

RoomService* JoinRoomManager::Service() const { return Services::Get<RoomService>(); }

void JoinRoomManager::ResetOverlay() {
    SetShown(ConnectingTitle, true);
    SetShown(btnRetry, false);
    if (btnCancel) btnCancel->SetAnchoredPosition(kCancelAlone);
    if (connectError) {
        connectError->SetText({});
        connectError->gameObject().SetActive(false);
    }
    SetShown(connectErrorDesc, false);
    SetShown(loading360, true);
    SetShown(ConnectToServerUI, true);
}

void JoinRoomManager::JoinToRoom(bool isDirect, const std::string& map, const std::string& name) {
    ResetOverlay();
    // The target is stored before Connect, because OnJoinedLobby reads it later and
    // OnClickRetryConnect uses it again without being given it.
    directRoomName = name;
    isDirectToRoom = isDirect;
    mapId = map;
    Connect();
}

void JoinRoomManager::Connect() {
    RoomService* service = Service();
    if (!service) return;
    // A connection under way reaches the lobby step by itself.
    if (service->State() != RoomClientState::Disconnected) return;
    service->Connect(kRoomGameVersion, true);
}

void JoinRoomManager::OnJoinedLobby() {
    RoomService* service = Service();
    if (!service) return;
    const std::int32_t mode = GameMaster::BattleMode();
    if (mode == kBattleModeFriendRoom) {
        // A value of 1 creates the room under the hub's key; other values join the room that
        // already has that key.
        if (GameMaster::FriendDrovikMode() != 1) {
            service->JoinRoom(GameMaster::RoomKey());
            return;
        }
        if (mapId.empty()) mapId = BattleMaps::DrawRandomMap(random);
        CreateMatchRoom(GameMaster::RoomKey(), kBattleModeFriendRoom);
        return;
    }
    // A direct join needs a name as well; without one it falls through to the random match below.
    if (isDirectToRoom && !directRoomName.empty()) {
        service->JoinRoom(directRoomName);
        return;
    }
    ValueMap expected;
    // With "Map_08" the filter holds map and mode. With an empty mapId it holds the mode alone, so
    // the map does not narrow the match.
    if (!mapId.empty()) expected[kRoomPropertyMap] = mapId;
    expected[kRoomPropertyBattleMode] = mode;
    service->JoinRandomRoom(expected, kMaxPlayersPerRoom);
}

void JoinRoomManager::CreateMatchRoom(const std::string& name, std::int32_t mode) {
    if (RoomService* service = Service()) {
        // These are the same two properties the random join filters by, and OnJoinedRoom reads the
        // map one back.
        service->CreateRoom(name, BattleMaps::MatchRoomOptions(),
                            {{kRoomPropertyMap, mapId}, {kRoomPropertyBattleMode, mode}});
    }
}

void JoinRoomManager::OnJoinRandomFailed(RoomErrorCode, const std::string&) {
    // A new room needs a definite map, so one is drawn if the player left it open. It stays in
    // mapId, and a later retry filters by it.
    if (mapId.empty()) mapId = BattleMaps::DrawRandomMap(random);
    roomName = BattleMaps::MakeRoomName(random);
    CreateMatchRoom(roomName, GameMaster::BattleMode());
}

void JoinRoomManager::OnJoinRoomFailed(RoomErrorCode, const std::string&) { ShowRoomNotAvailable(); }

// A friend-room key someone else took first, or a rare clash of random names: the
// player gets the same message as for a room that cannot be joined, not a silent stall.
void JoinRoomManager::OnCreateRoomFailed(RoomErrorCode, const std::string&) { ShowRoomNotAvailable(); }

void JoinRoomManager::ShowRoomNotAvailable() {
    SetShown(ConnectingTitle, false);
    if (connectError) {
        connectError->SetText(Localize::translate("ROOM_IS_NOT_AVAIABLE"));
        connectError->gameObject().SetActive(true);
    }
    SetShown(loading360, false);
}

void JoinRoomManager::OnDisconnected(DisconnectCause cause) {
    // Our own disconnects (cancel, a refused map) are not failures to show.
    if (cause == DisconnectCause::ClientRequested) return;
    SetShown(ConnectingTitle, false);
    if (connectError) {
        connectError->SetText(Localize::translate("CAN_NOT_CONNECT"));
        connectError->gameObject().SetActive(true);
    }
    SetShown(connectErrorDesc, true);
    SetShown(loading360, false);
    SetShown(btnRetry, true);
    if (btnCancel) btnCancel->SetAnchoredPosition(kCancelBesideRetry);
    GameMaster::LogEventAction("NETWORK_CONNECT_FAILED");
}

void JoinRoomManager::OnJoinedRoom() {
    RoomService* service = Service();
    const RoomInfo* room = service ? service->CurrentRoom() : nullptr;
    if (!room) return;
    const std::string map = room->Property(kRoomPropertyMap).AsText();
    // The map comes from the room's own properties, so it is checked before the hub or the invite
    // list gets it.
    if (!BattleMaps::IsAcceptedRoomMap(map)) {
        Log("JoinRoomManager: room " + room->name + " is on map \"" + map + "\", which is not accepted");
        ShowRoomNotAvailable();
        // This disconnect reaches OnDisconnected as ClientRequested, which returns early and
        // leaves the message just shown in place.
        service->Disconnect();
        return;
    }
    Log("JoinRoomManager: joined room " + room->name + " on " + map);
    // The match scene resumes delivery once its lists exist.
    service->PauseDelivery();
    // The room's map replaces the requested one, since a join by name or without a map filter can
    // end on a different map.
    GameMaster::SetMapId(map);
    if (ListFriendInviteUI) {
        if (auto* list = ListFriendInviteUI->GetComponent<RoomInviteList>()) {
            // The parameters go in before the list is activated, because its OnEnable starts
            // building invitation rows from them.
            list->SetParams(map, room->name, GameMaster::BattleMode());
        }
        ListFriendInviteUI->SetActive(true);
    }
    SetShown(ConnectToServerUI, false);
    GameMaster::HideBanner();
}

void JoinRoomManager::OnClickCancelConnect() {
    GameMaster::PlaySoundClick();
    if (RoomService* service = Service()) service->Disconnect();
    SetShown(ConnectToServerUI, false);
    GameMaster::ShowBanner();
}

void JoinRoomManager::OnClickRetryConnect() {
    GameMaster::PlaySoundClick();
    ResetOverlay();
    Connect();
}

}  // namespace sf
