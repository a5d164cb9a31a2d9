// Bringing a player whose connection to the room service dropped during a match
// back into the same room. The loss clears the scene, stops the match clock and
// shows PanelDisconnected with a five-second countdown (then home); the rejoin
// button reconnects and joins the room by name; once in, the clock resumes
// where it stood, the player's name, kills, deaths and team are written back
// before the body spawns, and play goes on. Every failure (connection, joining,
// or no answer within kSpinnerTimeoutSeconds) ends on PanelReconnecting with
// "ROOM_IS_NOT_AVAIABLE", where the cancel button leads home.
// The replay after a match ends reconnects the same way, joins the old room if it
// still stands, else a random room of the same map and mode, else a new one, and
// starts a fresh match there (with at most one pending level-up applied).
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/room/RoomService.h"

namespace sf {

class GameController;
class MatchUi;

class ReconnectController : public Component, public RoomServiceListener {
public:
    static constexpr std::int32_t kReconnectSeconds = 5;
    static constexpr float kSpinnerTimeoutSeconds = 20.0f;
    static constexpr const char* kGameVersion = "1.0";
    static constexpr const char* kRoomGoneKey = "ROOM_IS_NOT_AVAIABLE";
    // The panels above: lost connection, reconnecting, the replay's loading screen, the level-up alert.
    static constexpr const char* kPanelTemplate = "UI/Match/Reconnect";

    static constexpr float kFakeLoadingSeconds = 3.0f;
    static constexpr float kLevelUpAlertSeconds = 10.0f;

    std::int32_t reconnectTimeLeft = 0;
    bool mustReselectTeam = false;  // the replay landed in another room
    double timeAtContinue = 0;
    bool FakeLoadingBgLoaded = false;

    void OnClickRejoinRoom();
    void OnClickCancelReconnect();
    void OnClickReplay();
    void HideLevelUpAlert();

    bool IsCountingDown() const { return IsRoutineRunning(coReconnectTimeCountDown); }

    void Start() override;
    void OnDestroy() override;

    void OnDisconnected(DisconnectCause cause) override;
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(RoomErrorCode code, const std::string& message) override;
    void OnJoinRandomFailed(RoomErrorCode code, const std::string& message) override;
    void OnCreateRoomFailed(RoomErrorCode code, const std::string& message) override;

private:
    GameController* Controller() const;
    RoomService* Room() const;
    bool IsRejoining() const;
    bool IsReplaying() const;
    void ConnectAgain();
    void ContinueReplay();
    Routine ShowFakeLoading();
    void LoseConnection();
    void ShowFailure();
    void ResumePlay();
    void SetMusic(bool isPlaying);
    // The scene camera stops following a killer (after a rejoin, a replay, on resume).
    void ResetSceneCamera();
    void BindButtons();
    static void SetFill(MatchUi& ui, const std::string& name, float fill);
    static void ResetJoystick(MatchUi& ui);
    Routine ReconnectTimeCountDown();
    Routine SpinnerTimeout();

    RoutineHandle coReconnectTimeCountDown;
    RoutineHandle coSpinnerTimeout;
    RoutineHandle coShowFakeLoading;
    bool isListening = false;
};

}  // namespace sf
