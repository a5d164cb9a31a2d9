// The friend room mode of GameController: the team pick (a team with five other
// players refuses it), the waiting panel's two columns, the creator's start, the
// room clock published by whichever device is the master client, and the team
// result read from the room's players. The remote calls themselves are checked in
// GameControllerNetwork.cpp.
#include "combat/FPSPlayerController.h"
#include "combat/TPSPlayerController.h"
#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "match/RichText.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

std::string Slot(const char* column, std::size_t index) { return column + std::to_string(index + 1); }

}  // namespace

void GameController::EnterFriendRoom() {
    // Delivery waits for the team pick, so the buffered team lists arrive after it.
    ui->SetActive("PanelSelectTeam", true);
    ui->SetActive("txtErrorSelectTeam", false);
    ui->SetActive("PanelWaitToStatBattle", false);
    ui->SetActive("PanelFriendDrovikGameFinish", false);
    ui->SetText("txtRooomIdOnWait", currRoomName);
    ui->SetText("txtRooomIdInGame", currRoomName);
    ui->SetActive("txtRooomIdInGame", true);
    ui->SetActive("lblRooomIdInGame", true);
    ShowTeamSlots();
}

bool GameController::JoinTeam(std::int32_t team) {
    RoomService* room = Room();
    if (!room || (team != 1 && team != 2) || teamId != 0) return false;
    GameMaster::PlaySoundClick();
    if (const RoomInfo* info = room->CurrentRoom(); info && FriendRoomResult::IsTeamFull(*info, team)) {
        ui->SetText("txtErrorSelectTeam", Localize::translate("FRIEND_ROOM_TEAM_FULL"));
        ui->SetActive("txtErrorSelectTeam", true);
        Log("Friend room: team " + std::to_string(team) + " is full");
        return false;
    }
    teamId = team;
    room->ResumeDelivery();
    room->SetTeam(team == 1 ? RoomTeam::Blue : RoomTeam::Red);
    ui->SetActive("UITeam1AtFriendDrovik", team == 1);
    ui->SetActive("UITeam2AtFriendDrovik", team == 2);
    ui->SetActive("PanelSelectTeam", false);
    ui->SetActive("txtErrorSelectTeam", false);
    // The start button needs both: the creating device and the player the room trusts to start.
    ui->SetActive("btnStartFriendDrovik",
                  GameMaster::FriendDrovikMode() == 1 && room->LocalActorNumber() == kRoomCreatorActor);
    ui->SetActive("PanelWaitToStatBattle", !isFriendMatchStarted);
    room->SetLocalPlayerProperties({{kPlayerPropertyTeam, Value(team)}});
    room->SetNickname(GameMaster::UserName());
    // The device id is no business of the room: the slot stays, empty.
    room->SendRemoteCall(
        matchViewId, kJoinTeamOnNetworkCall, ReceiverGroup::OthersBuffered,
        {Value(room->LocalActorNumber()), Value(""), Value(GameMaster::UserName()), Value(team)});
    const std::int32_t actor = room->LocalActorNumber();
    Invoke("AddOwnNameToTeam", kOwnNameDelay, [this, actor] {
        if (listTeamA.Contains(actor)) return;
        listTeamA.Add(actor, RichText::Escape(GameMaster::UserName()));
        ShowTeamSlots();
    });
    Log("Friend room: joined team " + std::to_string(team));
    // "T" is written when the match starts: a room whose creator has left holds no
    // stored start call any more, but its running match is still entered.
    if (const RoomInfo* info = room->CurrentRoom(); info && info->Property(kRoomPropertyTimeLeft).IsInt())
        StartFriendMatch();
    return true;
}

void GameController::RestoreFriendRoomCalls() {
    RoomService* room = Room();
    if (BattleMode() != kBattleModeFriendRoom || !room || !room->IsInRoom() || teamId == 0) return;
    room->SendRemoteCall(
        matchViewId, kJoinTeamOnNetworkCall, ReceiverGroup::OthersBuffered,
        {Value(room->LocalActorNumber()), Value(""), Value(GameMaster::UserName()), Value(teamId)});
    if (isFriendMatchStarted && room->LocalActorNumber() == kRoomCreatorActor)
        room->SendRemoteCall(matchViewId, kStartBattleFriendCall, ReceiverGroup::OthersBuffered,
                             {Value(room->LocalActorNumber())});
}

void GameController::ShowTeamSlots() {
    for (std::size_t i = 0; i < FriendRoomTeam::kSlots; ++i) {
        ui->SetText(Slot("txtMemberTeamA", i), listTeamA.listMember()[i]);
        ui->SetText(Slot("txtMemberTeamB", i), listTeamB.listMember()[i]);
    }
}

void GameController::OnClickStartFriendDrovik() {
    RoomService* room = Room();
    if (!room || BattleMode() != kBattleModeFriendRoom || teamId == 0 ||
        room->LocalActorNumber() != kRoomCreatorActor || isFriendMatchStarted)
        return;
    GameMaster::PlaySoundClick();
    room->SendRemoteCall(matchViewId, kStartBattleFriendCall, ReceiverGroup::OthersBuffered,
                         {Value(room->LocalActorNumber())});
    StartFriendMatch();
}

void GameController::StartFriendMatch() {
    if (isFriendMatchStarted || gameStatus == kStatusFinished || teamId == 0) return;
    isFriendMatchStarted = true;
    ui->SetActive("PanelWaitToStatBattle", false);
    StartPlaying();
    Log("Friend room: the match started, " + std::to_string(TotalTimeBattle) + " s left");
}

void GameController::PublishBattleTime() {
    RoomService* room = Room();
    if (BattleMode() != kBattleModeFriendRoom || !room || !room->IsMasterClient()) return;
    room->SetRoomProperties({{kRoomPropertyTimeLeft, Value(TotalTimeBattle)}});
    room->SendRemoteCall(matchViewId, kUpdateBattleTimeCall, ReceiverGroup::Others, {Value(TotalTimeBattle)});
}

void GameController::OnMasterClientSwitched(const RoomPlayer& newMaster) {
    RoomService* room = Room();
    if (BattleMode() != kBattleModeFriendRoom || !room || newMaster.actorNumber != room->LocalActorNumber())
        return;
    Log("Friend room: this device now keeps the room's clock");
    if (coCountDownBattleTime.isValid()) {
        // "T" at once, so a late joiner reads a fresh time; the corrections follow at
        // this clock's fifth seconds, since a receiver steps from the moment one arrives.
        room->SetRoomProperties({{kRoomPropertyTimeLeft, Value(TotalTimeBattle)}});
    } else if (gameStatus == kStatusFinished && !isFriendResultShown) {
        // The old master left between its zero and its result: this clock has run out too.
        room->SendRemoteCall(matchViewId, kFinishGameFriendCall, ReceiverGroup::AllBuffered, {});
    }
}

void GameController::ShowFriendResult() {
    if (isFriendResultShown) return;
    isFriendResultShown = true;
    ui->SetActive("PanelFriendDrovikGameFinish", true);
    ui->SetActive("PanelWaitToStatBattle", false);
    ui->SetActive("PanelSelectTeam", false);
    ui->SetActive("UIMain", false);
    if (sceneCamera) {
        sceneCamera->SetParent(nullptr, true);
        if (sceneCameraStartPos)
            sceneCamera->SetPositionAndRotation(sceneCameraStartPos->position(),
                                                Quaternion::LookRotation(sceneCameraStartPos->forward()));
    }
    // The player stays in the room; its body only leaves the scene.
    if (FPSPlayerController* body = LocalPlayer()) body->gameObject().SetActive(false);
    isPlayerActive = false;
    if (respawnRoutine.isValid()) StopCoroutine(respawnRoutine);
    if (killedPanelRoutine.isValid()) StopCoroutine(killedPanelRoutine);
    respawnRoutine = {};
    killedPanelRoutine = {};
    ui->SetActive("UIPanelKilled", false);
    ui->SetActive("PanelGamePause", false);
    FillFriendResult();
    if (friendResult.outcome == FriendRoomOutcome::Win)
        GameMaster::SetFriendDrovikWinCount(GameMaster::FriendDrovikWinCount() + 1);
    for (const auto& [id, body] : listPlayerInRoom) {
        if (GameObject* object = body.Get()) object->SetActive(false);
    }
    Log("Friend room result: team " + std::to_string(teamId) + " " + std::to_string(friendResult.localSum) +
        " to " + std::to_string(friendResult.otherSum));
    GameMaster::LogEventAction("finish_battle_mode_3");
}

void GameController::FillFriendResult() {
    const RoomService* room = Room();
    const RoomInfo* info = room ? room->CurrentRoom() : nullptr;
    friendResult = info ? FriendRoomResult::Compute(*info, teamId) : FriendRoomResult{};
    const auto fill = [&](const std::vector<FriendRoomRow>& rows, const char* score, const char* name) {
        for (std::size_t i = 0; i < FriendRoomTeam::kSlots; ++i) {
            ui->SetText(Slot(score, i), i < rows.size() ? std::to_string(rows[i].kills) : std::string());
            ui->SetText(Slot(name, i), i < rows.size() ? rows[i].name : std::string());
        }
    };
    fill(friendResult.localRows, "txtPlayerScoreTeamA", "txtPlayerNameTeamA");
    fill(friendResult.otherRows, "txtPlayerScoreTeamB", "txtPlayerNameTeamB");
    const FriendRoomOutcome outcome = friendResult.outcome;
    for (const char* side : {"L", "R"}) {
        ui->SetActive(std::string("TitleAWin") + side, outcome == FriendRoomOutcome::Win);
        ui->SetActive(std::string("TitleALose") + side, outcome == FriendRoomOutcome::Lose);
        ui->SetActive(std::string("TitleASpaw") + side, outcome == FriendRoomOutcome::Draw);
    }
    ui->SetText("txtTeamSumA", std::to_string(friendResult.localSum));
    ui->SetText("txtTeamSumB", std::to_string(friendResult.otherSum));
    ui->SetActive("UITeam1AtFriendDrovik", teamId == 1);
    ui->SetActive("UITeam2AtFriendDrovik", teamId != 1);
}

void GameController::OnPlayerPropertiesUpdate(const RoomPlayer&, const ValueMap& changes) {
    // A kill made just before the end can reach a device after the result call: the
    // shown result follows it, so every device ends on the same numbers.
    if (!isFriendResultShown) return;
    if (changes.contains(kPlayerPropertyKills) || changes.contains(kPlayerPropertyTeam)) FillFriendResult();
}

}  // namespace sf
