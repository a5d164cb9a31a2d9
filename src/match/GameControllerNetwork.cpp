// The match-level remote calls of GameController (wire format in MatchCalls.h):
// each handler checks its arguments and its sender against what the room
// service stamped on the delivery before it acts; anything else is dropped and
// counted against the sender (PeerFaults).
#include <algorithm>
#include <cmath>

#include "combat/FPSPlayerController.h"
#include "combat/PeerFaults.h"
#include "combat/TPSPlayerController.h"
#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "match/MatchRules.h"
#include "match/RichText.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

// One limit for the shared chat queue: both the join notices of SpawnOnNetwork and the lines of
// SendChatMessage are trimmed to it, oldest first.
constexpr std::size_t kChatLinesKept = 50;
constexpr std::int32_t kMaxHp = 100000;
// Upper bound, in seconds, for a clock value taken from the room: 3600 is accepted, 3601 is
// dropped.
constexpr std::int32_t kMaxBattleSeconds = 3600;

// Returns nothing, so a handler can refuse a call and leave in one statement, "return Fault(...)".
// The fault is charged to the actor number stamped on the delivery, not to a number in the
// arguments, and the peer's own text is clipped before it goes into the report.
void Fault(const RoomCall& call, const std::string& what) {
    PeerFaults::Shared().Report(call.senderActorNumber, "\"" + PeerFaults::Clip(call.name) + "\": " + what);
}

// True when the call has exactly these argument types.
bool HasArgs(const RoomCall& call, std::initializer_list<ValueType> types) {
    // The count is compared first. On a mismatch the loop breaks before it reads an argument, so
    // index cannot run past the end of call.args. Handlers rely on this check before they call
    // AsInt, AsText and the like.
    bool matches = call.args.size() == types.size();
    std::size_t index = 0;
    for (const ValueType type : types) {
        if (!matches) break;
        matches = call.args[index++].Type() == type;
    }
    if (!matches) Fault(call, "arguments " + PeerFaults::Clip(Value(call.args).Describe()));
    return matches;
}

// True when every text argument is short enough to take.
bool HasShortTexts(const RoomCall& call) {
    for (const Value& arg : call.args) {
        // The size is in bytes, not characters, so a name in a script that takes several bytes per
        // letter reaches the limit sooner.
        if (arg.IsText() && arg.AsText().size() > RichText::kMaxPeerText) {
            Fault(call, "a text of " + std::to_string(arg.AsText().size()) + " bytes");
            return false;
        }
    }
    return true;
}

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(Quaternion q) {
    // Beyond finite parts, the rotation needs a length, because SpawnOnNetwork normalizes it. All
    // zeros gives 0 and is refused, while (0, 0, 0, 2) gives 4 and passes.
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-6f;
}

}  // namespace

void GameController::HandleMatchCall(const RoomCall& call) {
    // Text sizes are checked once here, before dispatch, so no handler has to repeat it. A new
    // match call needs its own line below, otherwise it is reported as a fault.
    if (!HasShortTexts(call)) return;
    if (call.name == kSpawnOnNetworkCall) return SpawnOnNetwork(call);
    if (call.name == kJoinTeamOnNetworkCall) return JoinTeamOnNetwork(call);
    if (call.name == kStartBattleFriendCall) return StartBattleFriendDrovik(call);
    if (call.name == kUpdateBattleTimeCall) return UpdateBattleTime(call);
    if (call.name == kFinishGameFriendCall) return FinishGameFriendDrovik(call);
    if (call.name == kSendChatMessageCall) return SendChatMessage(call);
    if (call.name == kAddMessageCall) return AddMessage_RPC(call);
    Fault(call, "no such match call");
}

void GameController::SpawnOnNetwork(const RoomCall& call) {
    using T = ValueType;
    if (!HasArgs(call,
                 {T::Vector3, T::Quaternion, T::Int, T::Text, T::Text, T::Text, T::Int, T::Int, T::Int}))
        return;
    const Vector3 pos = call.args[0].AsVector3();
    const Quaternion rot = call.args[1].AsQuaternion();
    const std::int32_t id1 = call.args[2].AsInt();
    const std::string friendId = call.args[3].AsText();
    const std::string name = call.args[4].AsText();
    const std::string listWeapon = call.args[5].AsText();
    const std::int32_t senderTeam = call.args[6].AsInt();
    const std::int32_t characterId = call.args[7].AsInt();
    const std::int32_t hpMax = call.args[8].AsInt();
    // A player announces only its own bodies: an id of another player's block would
    // take over that player's body here.
    if (id1 / kViewIdsPerPlayer != call.senderActorNumber || id1 % kViewIdsPerPlayer == 0)
        return Fault(call, "view id " + std::to_string(id1) + " it does not own");
    // Every check on the values comes before the old body is destroyed, so a refused call leaves
    // the sender's current body as it was.
    if (hpMax <= 0 || hpMax > kMaxHp) return Fault(call, "maximum hp " + std::to_string(hpMax));
    if (senderTeam != 1 && senderTeam != 2) return Fault(call, "team " + std::to_string(senderTeam));
    if (!IsFinite(pos) || !IsFinite(rot)) return Fault(call, "a pose that is not finite");
    const std::optional<std::int32_t> index = MatchRules::CharacterIndex(characterId);
    if (!index) return Fault(call, "unknown outfit " + std::to_string(characterId));

    // One body per player: an older body of the sender (this id or an earlier
    // life whose death did not reach us) goes first.
    std::vector<std::int32_t> older;
    // The ids are gathered first and destroyed afterwards, so the map is not being walked while
    // DestroyRemoteBody runs. Integer division by the block size gives the owner of an id.
    for (const auto& [id, body] : listPlayerInRoom) {
        if (id / kViewIdsPerPlayer == call.senderActorNumber) older.push_back(id);
    }
    for (const std::int32_t id : older) DestroyRemoteBody(id);

    const std::string& path = ListTPSCharacter[static_cast<std::size_t>(*index)];
    // The check above asked only for a rotation with some length, so it is brought to unit length
    // here: (0, 0, 0, 2) becomes (0, 0, 0, 1).
    GameObject* object = engine().Instantiate(path, pos, rot.Normalized());
    TPSPlayerController* body = object ? object->GetComponentInChildren<TPSPlayerController>(true) : nullptr;
    if (!body) {
        LogError("GameController: \"" + path + "\" makes no third-person body");
        // An object without the expected component is removed and never listed. The sender's older
        // body is already gone by now, so that player has no body here until its next spawn call.
        if (object) Destroy(*object);
        return;
    }
    const std::string shownName = RichText::Escape(name);
    body->SetListWeaponInUse(listWeapon);
    body->SetPlayerId(id1);
    body->SetPlayerName(shownName);
    body->SetHpMax(hpMax);
    body->LoadWeaponEquipted();

    // In a deathmatch nobody is a team mate, even with equal team numbers. A local teamId of 0
    // matches nobody either, since senderTeam is 1 or 2 by now.
    const bool isTeamMate = BattleMode() != kBattleModeDeathmatch && senderTeam == teamId;
    std::string notice =
        Localize::translate(isTeamMate ? "FRIEND_JOINED_IN_ROOM" : "FRIEND_JOINED_IN_ROOM_2");
    // Only the first "{0}" is replaced, and a translation without one is shown as it stands. The
    // name put in is the escaped one.
    if (const std::size_t at = notice.find("{0}"); at != std::string::npos) notice.replace(at, 3, shownName);
    chatLines.push_back(notice);
    ++chatLinesAdded;
    if (isTeamMate) teamMateIds.insert(id1);
    while (chatLines.size() > kChatLinesKept) chatLines.pop_front();
    if (body->nameText)
        body->nameText->color = isTeamMate ? Color{0.2f, 1, 0.2f, 1} : Color{1, 0.25f, 0.25f, 1};
    if (isTeamMate) {
        // Team mates cannot be shot: their hit volumes leave the shot layers and switch off.
        for (Collider* volume : {body->headCollider, body->bodyCollider}) {
            if (!volume) continue;
            volume->gameObject().SetLayer(0);
            volume->SetEnabled(false);
        }
        // This second pass covers the whole object but switches off box shapes only; colliders of
        // other shapes stay as they were.
        for (Collider* volume : object->GetComponentsInChildren<Collider>(true)) {
            if (volume->shape().kind == CollisionShape::Kind::Box) volume->SetEnabled(false);
        }
    }
    listPlayerInRoom[id1] = object->ref();
    // A player announces itself again at every life, so an id already listed is not added twice.
    if (!friendId.empty() &&
        std::find(listFriendIdInRoom.begin(), listFriendIdInRoom.end(), friendId) == listFriendIdInRoom.end())
        listFriendIdInRoom.push_back(friendId);
}

// Column A is always the local team, not team 1: with teamId 2, a sender of team 2 goes to A and
// one of team 1 to B. The sorting therefore needs teamId set, which is why JoinTeam sets it before
// it resumes delivery.
void GameController::JoinTeamOnNetwork(const RoomCall& call) {
    using T = ValueType;
    if (!HasArgs(call, {T::Int, T::Text, T::Text, T::Int})) return;
    const std::int32_t team = call.args[3].AsInt();
    if (team != 1 && team != 2) return Fault(call, "team " + std::to_string(team));
    // The player is the one the room service says sent this, whatever number it names.
    const std::int32_t actor = call.senderActorNumber;
    // A pick sent again after a death (see RestoreFriendRoomCalls) keeps its slot.
    if ((team == teamId ? listTeamA : listTeamB).Contains(actor)) return;
    // Taken out of both columns first, so a player who changed teams is not shown in two.
    listTeamA.Remove(actor);
    listTeamB.Remove(actor);
    (team == teamId ? listTeamA : listTeamB).Add(actor, RichText::Escape(call.args[2].AsText()));
    ShowTeamSlots();
}

void GameController::StartBattleFriendDrovik(const RoomCall& call) {
    if (!HasArgs(call, {ValueType::Int})) return;
    if (call.senderActorNumber != kRoomCreatorActor)
        return Fault(call, "only the room's creator starts the match");
    if (BattleMode() != kBattleModeFriendRoom) return Fault(call, "not a friend room");
    // A repeated start, such as the one sent again after the creator's death, does nothing,
    // because StartFriendMatch returns once the match has started.
    StartFriendMatch();
}

void GameController::UpdateBattleTime(const RoomCall& call) {
    if (!HasArgs(call, {ValueType::Int})) return;
    const RoomService* room = Room();
    const RoomInfo* info = room ? room->CurrentRoom() : nullptr;
    if (!info || call.senderActorNumber != info->masterActorNumber)
        return Fault(call, "only the master client keeps the clock");
    const std::int32_t seconds = call.args[0].AsInt();
    if (seconds < 0 || seconds > kMaxBattleSeconds) return Fault(call, "time " + std::to_string(seconds));
    // Stored before the restart below, so the new routine counts from the corrected value. While
    // no clock is running, only the number changes.
    TotalTimeBattle = seconds;
    // The tick restarts from the correction, so this clock steps with the master's
    // instead of up to a second beside it.
    if (coCountDownBattleTime.isValid()) {
        StopCoroutine(coCountDownBattleTime);
        ui->SetText("TxtClockCountDown", MatchRules::ClockText(TotalTimeBattle));
        coCountDownBattleTime = StartCoroutine(BattleClock());
    }
}

void GameController::FinishGameFriendDrovik(const RoomCall& call) {
    if (!HasArgs(call, {})) return;
    const RoomService* room = Room();
    const RoomInfo* info = room ? room->CurrentRoom() : nullptr;
    if (!info || call.senderActorNumber != info->masterActorNumber)
        return Fault(call, "only the master client finishes the match");
    if (BattleMode() != kBattleModeFriendRoom) return Fault(call, "not a friend room");
    // The call carries no score: ShowFriendResult computes it from the room's data and acts only
    // the first time, so a second finish call changes nothing.
    ShowFriendResult();
}

void GameController::SendChat(const std::string& typed) {
    RoomService* room = Room();
    if (!room || typed.empty()) return;
    // The group includes the sender, so the typed line is not added to chatLines here; it arrives
    // through SendChatMessage like everyone else's.
    room->SendRemoteCall(matchViewId, kSendChatMessageCall, ReceiverGroup::All,
                         {Value(RichText::ChatLine(GameMaster::UserName(), typed))});
}

void GameController::SendChatMessage(const RoomCall& call) {
    if (!HasArgs(call, {ValueType::Text})) return;
    // The line comes ready-made with the name in it, and is made safe again on arrival because the
    // formatting done on another device cannot be relied on.
    chatLines.push_back(RichText::SafeChatLine(call.args[0].AsText()));
    ++chatLinesAdded;
    while (chatLines.size() > kChatLinesKept) chatLines.pop_front();
}

void GameController::AddMessage_RPC(const RoomCall& call) {
    if (!HasArgs(call, {ValueType::Text})) return;
    // A separate queue from chatLines, which leaves chatLinesAdded alone. It keeps six entries, so
    // a seventh pushes out the first.
    recentMessages.push_back(RichText::Escape(call.args[0].AsText()));
    while (recentMessages.size() > kRecentMessages) recentMessages.pop_front();
}

}  // namespace sf
