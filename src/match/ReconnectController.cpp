#include "match/ReconnectController.h"

#include <cstdio>

#include "combat/FPSPlayerController.h"
#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

constexpr std::int32_t kHomeScene = 1;

}  // namespace

GameController* ReconnectController::Controller() const { return GetComponent<GameController>(); }

RoomService* ReconnectController::Room() const {
    return Services::Has<RoomService>() ? Services::Get<RoomService>() : nullptr;
}

bool ReconnectController::IsRejoining() const {
    const GameController* controller = Controller();
    return controller && controller->gameStatus == GameController::kStatusRejoining;
}

void ReconnectController::Start() {
    if (RoomService* room = Room()) {
        room->AddListener(this);
        isListening = true;
    }
}

void ReconnectController::OnDestroy() {
    if (RoomService* room = Room(); room && isListening) room->RemoveListener(this);
    isListening = false;
}

void ReconnectController::OnDisconnected(DisconnectCause cause) {
    GameController* controller = Controller();
    if (!controller) return;
    if (controller->gameStatus == GameController::kStatusFinished) return;
    if (controller->gameStatus == GameController::kStatusRejoining) {
        // The reconnect itself did not get through.
        ShowFailure();
        return;
    }
    if (cause == DisconnectCause::ConnectionLost || cause == DisconnectCause::ConnectFailed) LoseConnection();
}

void ReconnectController::LoseConnection() {
    GameController& controller = *Controller();
    MatchUi& ui = controller.Ui();
    ui.SetActive("PanelReconnecting", false);
    if (controller.sceneCamera) {
        controller.sceneCamera->SetParent(nullptr, true);
        if (controller.sceneCameraStartPos)
            controller.sceneCamera->SetPositionAndRotation(controller.sceneCameraStartPos->position(),
                                                           controller.sceneCameraStartPos->rotation());
    }
    if (FPSPlayerController* body = controller.LocalPlayer()) {
        body->DetachFromNetwork();
        Destroy(body->gameObject());
    }
    controller.player.Reset();
    controller.isPlayerActive = false;
    controller.ClearRemoteBodies();
    if (controller.coCountDownBattleTime.isValid())
        controller.StopCoroutine(controller.coCountDownBattleTime);
    controller.coCountDownBattleTime = {};
    ui.SetActive("UIPanelKilled", false);
    ui.SetActive("PanelDisconnected", true);
    ui.SetActive("UIMain", false);
    SetMusic(false);
    StopCoroutine(coReconnectTimeCountDown);
    coReconnectTimeCountDown = StartCoroutine(ReconnectTimeCountDown());
}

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
    coReconnectTimeCountDown = {};
    if (GameController* controller = Controller()) controller->gameStatus = GameController::kStatusFinished;
    engine().LoadScene(kHomeScene);
}

void ReconnectController::OnClickRejoinRoom() {
    GameController* controller = Controller();
    RoomService* room = Room();
    if (!controller || !room) return;
    StopCoroutine(coReconnectTimeCountDown);
    coReconnectTimeCountDown = {};
    MatchUi& ui = controller->Ui();
    ui.SetActive("PanelDisconnected", false);
    ui.SetActive("PanelReconnecting", true);
    ui.SetActive("loading360", true);
    ui.SetActive("txtLoading360", true);
    ui.SetActive("txtConnectingError", false);
    controller->gameStatus = GameController::kStatusRejoining;
    // A connection that never answers must not leave the player on the spinner.
    StopCoroutine(coSpinnerTimeout);
    coSpinnerTimeout = StartCoroutine(SpinnerTimeout());
    try {
        room->Connect(kGameVersion, true);
    } catch (const std::exception& error) {
        LogWarning(std::string("ReconnectController: connect threw: ") + error.what());
    }
}

Routine ReconnectController::SpinnerTimeout() {
    co_await WaitForSeconds(kSpinnerTimeoutSeconds);
    coSpinnerTimeout = {};
    if (!IsRejoining()) co_return;
    LogWarning("ReconnectController: no answer from the room service; giving up the rejoin");
    if (RoomService* room = Room()) room->Disconnect();
    ShowFailure();
}

void ReconnectController::OnClickCancelReconnect() {
    if (GameController* controller = Controller()) controller->gameStatus = GameController::kStatusFinished;
    if (RoomService* room = Room()) room->Disconnect();
    engine().LoadScene(kHomeScene);
}

void ReconnectController::OnJoinedLobby() {
    if (!IsRejoining()) return;
    if (RoomService* room = Room()) room->JoinRoom(Controller()->currRoomName);
}

void ReconnectController::OnJoinRoomFailed(RoomErrorCode, const std::string& message) {
    if (!IsRejoining()) return;
    LogWarning("ReconnectController: the room is gone: " + message);
    ShowFailure();
}

void ReconnectController::OnCreateRoomFailed(RoomErrorCode, const std::string&) {
    if (IsRejoining()) ShowFailure();
}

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
    if (IsRejoining()) ResumePlay();
}

void ReconnectController::ResumePlay() {
    StopCoroutine(coSpinnerTimeout);
    coSpinnerTimeout = {};
    GameController& controller = *Controller();
    RoomService& room = *Room();
    // The room knew this seat only as a dropped player; the scoreboard reads
    // these, so they are written back before anyone sees the player again.
    room.SetNickname(GameMaster::UserName());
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
    controller.SpawnPlayerEverywhere();
    controller.gameStatus = GameController::kStatusPlayingAgain;
}

void ReconnectController::SetMusic(bool isPlaying) {
    GameObject* music = Controller()->Ui().Find("BackgroundSound");
    if (!music) return;
    if (auto* source = music->GetComponent<AudioSource>()) isPlaying ? source->Play() : source->Stop();
}

}  // namespace sf
