/*
 * Carries the player through a lost connection and through a replay after a finished match,
 * steered by the controller's gameStatus. A loss clears the local match and starts a countdown to
 * the home scene. Rejoining or replaying sets the matching status and then calls ConnectAgain; the
 * service's answers arrive as callbacks, which check that status before acting. A rejoin ends in
 * ResumePlay and a replay in ContinueReplay, while failed attempts meet in ShowFailure. The status
 * must therefore be set before connecting, or the answers would be ignored.
 */
#include "match/ReconnectController.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "combat/FPSPlayerController.h"
#include "combat/FollowEnemy.h"
#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "match/MatchHud.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

// Loaded when the countdown runs out or the player cancels.
constexpr std::int32_t kHomeScene = 1;

}  // namespace

// The controller sits on the same object and is looked up on every use, so callers must allow for
// null.
GameController* ReconnectController::Controller() const { return GetComponent<GameController>(); }

RoomService* ReconnectController::Room() const {
    return Services::Has<RoomService>() ? Services::Get<RoomService>() : nullptr;
}

bool ReconnectController::IsRejoining() const {
    const GameController* controller = Controller();
    return controller && controller->gameStatus == GameController::kStatusRejoining;
}

bool ReconnectController::IsReplaying() const {
    const GameController* controller = Controller();
    return controller && controller->gameStatus == GameController::kStatusReplaying;
}

void ReconnectController::Start() {
    if (RoomService* room = Room()) {
        room->AddListener(this);
        // Remembers that registration took place, so OnDestroy removes only what was added here.
        isListening = true;
    }
    BindButtons();
}

void ReconnectController::BindButtons() {
    GameController* controller = Controller();
    if (!controller) return;
    // Both cancel buttons share one action, since giving up means the same from either panel.
    const std::pair<const char*, void (ReconnectController::*)()> buttons[] = {
        {"btnRejoinRoom", &ReconnectController::OnClickRejoinRoom},
        {"btnCancelReconnect", &ReconnectController::OnClickCancelReconnect},
        {"btnCancelReconnecting", &ReconnectController::OnClickCancelReconnect}};
    for (const auto& [name, action] : buttons) {
        GameObject* object = controller->Ui().Find(name);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button) continue;
        button->onClick.AddListener([self = ref(), this, action] {
            // The buttons belong to panels of their own and may outlive this component; the
            // reference test stops a late click from reaching a destroyed object.
            if (!self) return;
            GameMaster::PlaySoundClick();
            (this->*action)();
        });
    }
}

void ReconnectController::OnDestroy() {
    // The service holds a plain pointer to this listener, so it has to be withdrawn before the
    // object goes, or a later callback would reach freed memory.
    if (RoomService* room = Room(); room && isListening) room->RemoveListener(this);
    isListening = false;
}

// What a disconnect means depends on the status. After a finished match it is expected and
// ignored; during a rejoin or replay any cause counts as a failed attempt; during play only a lost
// or failed connection starts the reconnect flow.
void ReconnectController::OnDisconnected(DisconnectCause cause) {
    GameController* controller = Controller();
    if (!controller) return;
    if (controller->gameStatus == GameController::kStatusFinished) return;
    if (controller->gameStatus == GameController::kStatusRejoining ||
        controller->gameStatus == GameController::kStatusReplaying) {
        // The reconnect itself did not get through.
        ShowFailure();
        return;
    }
    if (cause == DisconnectCause::ConnectionLost || cause == DisconnectCause::ConnectFailed) LoseConnection();
}

// Takes the match apart while keeping what a rejoin needs: the kill and death counts and the team
// stay in the controller, and ResumePlay writes them back to the room. The caller has already
// checked that the controller exists.
void ReconnectController::LoseConnection() {
    LogWarning("Match: the connection to the room service was lost; rejoin within " +
               std::to_string(kReconnectSeconds) + " s");
    GameController& controller = *Controller();
    MatchUi& ui = controller.Ui();
    ui.SetActive("PanelReconnecting", false);
    if (controller.sceneCamera) {
        // Detached before the body is destroyed below, so the camera hangs from no parent when
        // that happens. It keeps its world pose until the parking pose, if there is one, is
        // applied.
        controller.sceneCamera->SetParent(nullptr, true);
        if (controller.sceneCameraStartPos)
            controller.sceneCamera->SetPositionAndRotation(controller.sceneCameraStartPos->position(),
                                                           controller.sceneCameraStartPos->rotation());
    }
    if (FPSPlayerController* body = controller.LocalPlayer()) {
        // The body leaves the network before it is destroyed, and the controller's reference to it
        // is cleared straight afterwards.
        body->DetachFromNetwork();
        Destroy(body->gameObject());
    }
    controller.player.Reset();
    controller.isPlayerActive = false;
    controller.ClearRemoteBodies();
    // This routine was started on the controller, so it is stopped through the controller and not
    // through this component.
    if (controller.coCountDownBattleTime.isValid())
        controller.StopCoroutine(controller.coCountDownBattleTime);
    controller.coCountDownBattleTime = {};
    ui.SetActive("UIPanelKilled", false);
    ui.SetActive("PanelDisconnected", true);
    ui.SetActive("UIMain", false);
    SetMusic(false);
    // A second loss restarts the countdown. Two running at once would each load the home scene.
    StopCoroutine(coReconnectTimeCountDown);
    coReconnectTimeCountDown = StartCoroutine(ReconnectTimeCountDown());
}

// Counts whole seconds and writes the text after each one, so the label first changes a second
// after the loss. With 9 seconds left it reads "00:09"; at zero it shows "00:00" and the loop
// ends.
Routine ReconnectController::ReconnectTimeCountDown() {
    reconnectTimeLeft = kReconnectSeconds;
    while (true) {
        co_await WaitForSeconds(1);
        reconnectTimeLeft -= 1;
        char text[16];
        std::snprintf(text, sizeof text, "00:%02d", std::max(reconnectTimeLeft, 0));
        if (GameController* controller = Controller())
            controller->Ui().SetText("txtReconnectTimeCountDown", text);
        if (reconnectTimeLeft <= 0) break;
    }
    // The routine is about to end, so its handle is cleared to keep later stops from using a
    // finished one.
    coReconnectTimeCountDown = {};
    // Marked finished before the scene changes, so a disconnect reported from here on is ignored
    // by OnDisconnected.
    if (GameController* controller = Controller()) controller->gameStatus = GameController::kStatusFinished;
    engine().LoadScene(kHomeScene);
}

void ReconnectController::OnClickRejoinRoom() {
    GameController* controller = Controller();
    RoomService* room = Room();
    if (!controller || !room) return;
    // Left running, the countdown would load the home scene in the middle of the rejoin.
    StopCoroutine(coReconnectTimeCountDown);
    coReconnectTimeCountDown = {};
    MatchUi& ui = controller->Ui();
    ui.SetActive("PanelDisconnected", false);
    ui.SetActive("PanelReconnecting", true);
    ui.SetActive("loading360", true);
    ui.SetActive("txtLoading360", true);
    ui.SetActive("txtConnectingError", false);
    // Set before connecting, because OnJoinedLobby and OnJoinedRoom act only in this status or the
    // replaying one.
    controller->gameStatus = GameController::kStatusRejoining;
    ConnectAgain();
}

void ReconnectController::ConnectAgain() {
    // A connection that never answers must not leave the player waiting.
    StopCoroutine(coSpinnerTimeout);
    // Started before the service is even looked up, so an attempt with no service, or one whose
    // connect call throws, still ends in the failure message. A new attempt gets the full time
    // again.
    coSpinnerTimeout = StartCoroutine(SpinnerTimeout());
    RoomService* room = Room();
    if (!room) return;
    try {
        room->Connect(kGameVersion, true);
    } catch (const std::exception& error) {
        // The exception goes no further; the timeout already running brings the attempt to its
        // end.
        LogWarning(std::string("ReconnectController: connect threw: ") + error.what());
    }
}

Routine ReconnectController::SpinnerTimeout() {
    co_await WaitForSeconds(kSpinnerTimeoutSeconds);
    // Cleared before ShowFailure, which stops whatever this handle names and would otherwise stop
    // the very routine that is calling it.
    coSpinnerTimeout = {};
    // The player may have cancelled in the meantime, which leaves nothing to give up.
    if (!IsRejoining() && !IsReplaying()) co_return;
    LogWarning("ReconnectController: no answer from the room service; giving up");
    // If this is reported back through OnDisconnected, the status still says rejoining or
    // replaying and ShowFailure runs twice. That changes nothing, since it sets the same fixed
    // panel states each time.
    if (RoomService* room = Room()) room->Disconnect();
    ShowFailure();
}

void ReconnectController::OnClickCancelReconnect() {
    // The status changes first, so that the disconnect on the next line is taken as a wanted one
    // and brings up neither the failure text nor a new countdown.
    if (GameController* controller = Controller()) controller->gameStatus = GameController::kStatusFinished;
    if (RoomService* room = Room()) room->Disconnect();
    engine().LoadScene(kHomeScene);
}

void ReconnectController::OnJoinedLobby() {
    if (!IsRejoining() && !IsReplaying()) return;
    // Both a rejoin and a replay try the old room first, where the team still holds. Only a replay
    // that has to look elsewhere sets this flag again.
    mustReselectTeam = false;
    if (RoomService* room = Room()) room->JoinRoom(Controller()->currRoomName);
}

// Only a replay may move to another room, since it starts a new match anyway. A rejoin is bound to
// the match it dropped out of, so a missing room ends it.
void ReconnectController::OnJoinRoomFailed(RoomErrorCode, const std::string& message) {
    if (IsReplaying()) {
        // The old room is gone or full: any room of the same map and mode will do.
        mustReselectTeam = true;
        if (RoomService* room = Room())
            room->JoinRandomRoom({{kRoomPropertyMap, Value(GameMaster::MapId())},
                                  {kRoomPropertyBattleMode, Value(GameMaster::BattleMode())}},
                                 kMaxPlayersPerRoom);
        return;
    }
    if (!IsRejoining()) return;
    LogWarning("ReconnectController: the room is gone: " + message);
    ShowFailure();
}

// The last step of a replay's search: the old room, then a random one, then a new one. The new
// room carries the same map and mode properties that the random search asks for, so other players'
// searches can match it.
void ReconnectController::OnJoinRandomFailed(RoomErrorCode, const std::string&) {
    if (!IsReplaying()) return;
    RoomService* room = Room();
    if (!room) return;
    std::mt19937 random{std::random_device{}()};
    room->CreateRoom(BattleMaps::MakeRoomName(random), BattleMaps::MatchRoomOptions(),
                     {{kRoomPropertyMap, Value(GameMaster::MapId())},
                      {kRoomPropertyBattleMode, Value(GameMaster::BattleMode())}});
}

void ReconnectController::OnCreateRoomFailed(RoomErrorCode, const std::string&) {
    // A room that could not be made is a failed connection: the player keeps a way out.
    if (IsRejoining() || IsReplaying()) ShowFailure();
}

// Shows the same message for rejoin and replay, on the rejoin panel, which replaces the replay's
// loading panel. The status is left as it was, and the timer is stopped so that it cannot report
// the same attempt again.
void ReconnectController::ShowFailure() {
    StopCoroutine(coSpinnerTimeout);
    coSpinnerTimeout = {};
    GameController* controller = Controller();
    if (!controller) return;
    MatchUi& ui = controller->Ui();
    ui.SetActive("PanelReconnecting", true);
    ui.SetActive("PanelReconnectingReplay", false);
    ui.SetActive("txtConnectingError", true);
    ui.SetText("txtConnectingError", Localize::translate(kRoomGoneKey));
    ui.SetActive("loading360", false);
    ui.SetActive("txtLoading360", false);
}

void ReconnectController::OnJoinedRoom() {
    // A join in any other status does nothing here.
    if (IsRejoining()) {
        ResumePlay();
    } else if (IsReplaying()) {
        if (RoomService* room = Room()) room->PauseDelivery();
        ContinueReplay();
    }
}

void ReconnectController::OnClickReplay() {
    GameController* controller = Controller();
    // Accepted only after a finished match. The status turns to replaying at the end of this
    // method, so a second click finds it changed and does nothing.
    if (!controller || controller->gameStatus != GameController::kStatusFinished) return;
    MatchUi& ui = controller->Ui();
    // The last match's result and counters go, so the next match starts as the first did.
    for (const char* button :
         {"btnCloseWin", "btnCloseX2Win", "btnCloseX5Win", "btnCloseLose", "btnCloseX2Lose", "btnCloseX5Lose"})
        ui.SetActive(button, false);
    controller->SetIsBulletInit(false);
    if (auto* hud = GetComponent<MatchHud>()) hud->ammoCounters().Reset();
    ui.SetActive("btnResecureBulletBox", false);
    SetFill(ui, "imgUserHpBar", 1.0f);
    controller->numberHeadShot = 0;
    controller->numberEnemyKilled = 0;
    controller->numberDeath = 0;
    for (const char* text : {"txtYouKilled", "txtEnemyKilled", "txtExpWin", "txtCoinWin", "txtExpLose", "txtCoinLose"})
        ui.SetText(text, "0");
    ResetSceneCamera();
    for (const char* panel : {"UIPanelKilled", "PanelVictory", "PanelDefeat", "PanelDisconnected", "imgStar1",
                              "imgStar2", "imgStar3"})
        ui.SetActive(panel, false);
    controller->HideSniperMode();
    ResetJoystick(ui);
    controller->ClearRemoteBodies();
    controller->listFriendIdInRoom.clear();
    controller->ReplacePickups();
    if (controller->coCountDownBattleTime.isValid())
        controller->StopCoroutine(controller->coCountDownBattleTime);
    controller->coCountDownBattleTime = {};
    controller->TotalTimeBattle = GameMaster::GetTimeOfBattle();
    ui.SetActive("txtTimeoutCountDown", false);

    if (GameMaster::CheckLevelUp()) {
        ui.SetText("txtLevelUp", std::to_string(GameMaster::UserLevel()));
        // Stays up while the replay connects; ContinueReplay schedules HideLevelUpAlert to take it
        // down.
        ui.SetActive("levelUpAlert", true);
    }

    SetFill(ui, "fakeLoadinReconnect", 0.0f);
    if (!FakeLoadingBgLoaded) {
        // The first replay's picture and title stay for every later one in this scene.
        if (GameObject* background = ui.Find("FakeLoadingBg")) {
            if (auto* image = background->GetComponent<Image>())
                image->sprite = BattleMaps::LoadingPicture(GameMaster::MapId());
        }
        ui.SetText("txtMapName", BattleMaps::DisplayName(GameMaster::MapId()));
        FakeLoadingBgLoaded = true;
    }
    ui.SetActive("PanelReconnectingReplay", true);
    // A bar still running from an earlier attempt would write to the same image, so it is stopped
    // before the new one starts from zero.
    StopCoroutine(coShowFakeLoading);
    coShowFakeLoading = StartCoroutine(ShowFakeLoading());

    mustReselectTeam = false;
    timeAtContinue = engine().time().time;
    controller->gameStatus = GameController::kStatusReplaying;
    ConnectAgain();
}

// Fills the bar by elapsed time alone, not by the progress of the connection: half of
// kFakeLoadingSeconds gives 0.5. The value is drawn before the end is tested, so a full bar is
// shown before the routine ends. If the room is joined earlier, ContinueReplay stops it wherever
// it stands.
Routine ReconnectController::ShowFakeLoading() {
    const double started = engine().time().time;
    while (true) {
        const float fill =
            std::min(static_cast<float>(engine().time().time - started) / kFakeLoadingSeconds, 1.0f);
        if (GameController* controller = Controller()) {
            if (GameObject* bar = controller->Ui().Find("fakeLoadinReconnect")) {
                if (auto* image = bar->GetComponent<Image>()) image->SetFillAmount(fill);
            }
        }
        if (fill >= 1.0f) break;
        co_await NextFrame();
    }
    coShowFakeLoading = {};
}

// Needs both the controller and the room service, which it uses without checking. It is reached
// from OnJoinedRoom in the replaying status, which already implies a controller.
void ReconnectController::ContinueReplay() {
    StopCoroutine(coSpinnerTimeout);
    coSpinnerTimeout = {};
    StopCoroutine(coShowFakeLoading);
    coShowFakeLoading = {};
    GameController& controller = *Controller();
    RoomService& room = *Room();
    room.ResumeDelivery();
    room.SetNickname(GameMaster::UserName());
    // A replay is a new match, so the counts start at zero; ResumePlay writes the kept ones
    // instead.
    room.SetLocalPlayerProperties({{kPlayerPropertyName, Value(GameMaster::UserName())},
                                   {kPlayerPropertyKills, Value(0)},
                                   {kPlayerPropertyDeaths, Value(0)}});
    MatchUi& ui = controller.Ui();
    if (mustReselectTeam) {
        // Read before SelectTeam, which may change it.
        const std::int32_t previousTeam = controller.teamId;
        controller.SelectTeam();
        // A changed team in team mode goes through the start panel, with no countdown or spawn
        // from here. If the team stayed the same or the mode is another one, the code falls
        // through and spawns the player directly.
        if (controller.teamId != previousTeam && GameMaster::BattleMode() == kBattleModeTeam) {
            ui.SetActive("PanelReconnectingReplay", false);
            SetMusic(true);
            Invoke("HideLevelUpAlert", kLevelUpAlertSeconds, [this] { HideLevelUpAlert(); });
            ui.SetActive("PanelStartBattle", true);
            controller.AllowStartBattle();
            controller.gameStatus = GameController::kStatusPlayingAgain;
            return;
        }
    }
    controller.StartCountDownBattleTime(true);
    ui.SetActive("PanelReconnectingReplay", false);
    ui.SetActive("UIMain", true);
    SetMusic(true);
    ResetSceneCamera();
    controller.SpawnPlayerEverywhere();
    Invoke("HideLevelUpAlert", kLevelUpAlertSeconds, [this] { HideLevelUpAlert(); });
    controller.gameStatus = GameController::kStatusPlayingAgain;
}

void ReconnectController::HideLevelUpAlert() {
    if (GameController* controller = Controller()) controller->Ui().SetActive("levelUpAlert", false);
}

// The rejoin's counterpart to ContinueReplay, with the same need for a controller and a room. It
// goes on with the running match, so no result or counter is reset.
void ReconnectController::ResumePlay() {
    StopCoroutine(coSpinnerTimeout);
    coSpinnerTimeout = {};
    GameController& controller = *Controller();
    RoomService& room = *Room();
    // The room knew this seat only as a dropped player; the scoreboard reads
    // these, so they are written back before anyone sees the player again.
    room.SetNickname(GameMaster::UserName());
    // LoseConnection leaves these counts and the team alone, so a player who dropped out with 5
    // kills returns with 5.
    room.SetLocalPlayerProperties({{kPlayerPropertyName, Value(GameMaster::UserName())},
                                   {kPlayerPropertyKills, Value(controller.numberEnemyKilled)},
                                   {kPlayerPropertyDeaths, Value(controller.numberDeath)},
                                   {kPlayerPropertyTeam, Value(controller.teamId)}});
    room.ResumeDelivery();
    controller.StartCountDownBattleTime(true);
    MatchUi& ui = controller.Ui();
    ui.SetActive("PanelReconnecting", false);
    ui.SetActive("UIMain", true);
    SetMusic(true);
    ResetSceneCamera();
    controller.SpawnPlayerEverywhere();
    controller.gameStatus = GameController::kStatusPlayingAgain;
}

void ReconnectController::ResetSceneCamera() {
    // A player cut off or finished while dead may still have the kill camera on its killer.
    GameController* controller = Controller();
    if (!controller || !controller->sceneCamera) return;
    GameObject& camera = controller->sceneCamera->gameObject();
    if (auto* follow = camera.GetComponent<FollowEnemy>()) {
        // The target is let go as well as the component disabled, so switching it on later does
        // not bring back the old killer.
        follow->ClearEnemy();
        follow->SetEnabled(false);
    }
    // The near plane is set back even when the camera has no FollowEnemy.
    if (auto* lens = camera.GetComponent<Camera>()) lens->nearClipPlane = 0.1f;
}

void ReconnectController::SetFill(MatchUi& ui, const std::string& name, float fill) {
    if (GameObject* object = ui.Find(name)) {
        if (auto* image = object->GetComponent<Image>()) image->SetFillAmount(fill);
    }
}

// Drops a direction still held when the last match ended, so it does not carry over into the next.
void ReconnectController::ResetJoystick(MatchUi& ui) {
    if (GameObject* object = ui.Find("Joystick")) {
        if (auto* stick = object->GetComponent<Joystick>()) stick->Reset();
    }
}

// Uses the controller unchecked; its callers here have all worked with it already. A scene without
// the music object stays silent.
void ReconnectController::SetMusic(bool isPlaying) {
    GameObject* music = Controller()->Ui().Find("BackgroundSound");
    if (!music) return;
    if (auto* source = music->GetComponent<AudioSource>()) isPlaying ? source->Play() : source->Stop();
}

}  // namespace sf
