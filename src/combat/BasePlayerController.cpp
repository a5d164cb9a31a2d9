#include "combat/BasePlayerController.h"

#include <algorithm>

#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "combat/PeerFaults.h"
#include "base/Log.h"
#include "platform/engine/Services.h"

namespace sf {
namespace {

// Reads the call's argument `index` as an int; false (counted against the sender) when it is not one.
bool ReadInt(const RoomCall& call, std::size_t index, std::int32_t& value) {
    if (index >= call.args.size() || !call.args[index].IsInt()) {
        PeerFaults::Shared().Report(call.senderActorNumber, "remote call \"" + call.name + "\" to view " +
                                                                std::to_string(call.viewId) + ": argument " +
                                                                std::to_string(index + 1) + " is not an int");
        return false;
    }
    value = call.args[index].AsInt();
    return true;
}

// The owner's reports (death, healed hit points) count only from the owner.
bool IsFromOwner(const RoomCall& call) {
    if (call.senderActorNumber == call.viewId / kViewIdsPerPlayer) return true;
    PeerFaults::Shared().Report(
        call.senderActorNumber,
        "remote call \"" + call.name + "\" to view " + std::to_string(call.viewId) + ", not by its owner");
    return false;
}

}  // namespace

CombatMatch* BasePlayerController::Match() {
    return Services::Has<CombatMatch>() ? Services::Get<CombatMatch>() : nullptr;
}

CombatNetwork* BasePlayerController::Network() {
    return Services::Has<CombatNetwork>() ? Services::Get<CombatNetwork>() : nullptr;
}

void BasePlayerController::SetHpMax(std::int32_t value) {
    hpMax = std::max(value, 0);
    hp = std::min(hp, hpMax);
}

void BasePlayerController::SetPlayerId(std::int32_t id) {
    DetachFromNetwork();
    playerId = id;
    CombatNetwork* network = Network();
    if (!network || id <= 0) return;
    registeredViewId = id;
    ViewStream stream;
    stream.write = [self = ref(), body = this](ValueList& values) {
        if (self) body->WriteState(values);
    };
    stream.read = [self = ref(), body = this, id](const ValueList& values, std::int32_t sender) {
        if (!self) return;
        if (sender != id / kViewIdsPerPlayer) {
            PeerFaults::Shared().Report(
                sender, "state update for view " + std::to_string(id) + ", which it does not own");
            return;
        }
        body->ReadState(values);
    };
    network->RegisterView(
        id,
        [self = ref(), body = this](const RoomCall& call) {
            // Copied first: a death inside the call unregisters the view, which may
            // destroy this handler while it runs.
            const ObjectRef<Component> alive = self;
            BasePlayerController* const target = body;
            if (!alive) return;  // the body is gone
            if (!target->HandleRemoteCall(call))
                PeerFaults::Shared().Report(call.senderActorNumber,
                                            "unknown remote call \"" + PeerFaults::Clip(call.name) +
                                                "\" to player body " + std::to_string(call.viewId));
        },
        std::move(stream));
}

void BasePlayerController::DetachFromNetwork() {
    if (registeredViewId == 0) return;
    if (CombatNetwork* network = Network()) network->UnregisterView(registeredViewId);
    registeredViewId = 0;
}

bool BasePlayerController::IsMine() const {
    const CombatNetwork* network = Network();
    return network && network->IsMine(playerId);
}

void BasePlayerController::OnDestroy() { DetachFromNetwork(); }

bool BasePlayerController::HandleRemoteCall(const RoomCall& call) {
    std::int32_t first = 0;
    std::int32_t second = 0;
    if (call.name == kGetShotCall) {
        if (!ReadInt(call, 0, first) || !ReadInt(call, 1, second)) return true;
        if (first < 0) {
            // A negative hit would heal the victim on every device but its owner's.
            PeerFaults::Shared().Report(call.senderActorNumber,
                                        "\"GetShot\" with negative damage " + std::to_string(first));
            return true;
        }
        GetShot(first, second);
        return true;
    }
    if (call.name == kDestroyOnNetworkCall) {
        if (IsFromOwner(call) && ReadInt(call, 0, first)) DestroyOnNetwork(first);
        return true;
    }
    if (call.name == kUpdateNetworkHpCall) {
        if (IsFromOwner(call) && ReadInt(call, 0, first)) UpdateNetworkHp(first);
        return true;
    }
    return false;
}

void BasePlayerController::Die(std::int32_t) {}
void BasePlayerController::UpdateHP() {}
void BasePlayerController::UpdateHpValue(std::int32_t) {}
void BasePlayerController::ShowBlootEffect(std::int32_t) {}

bool BasePlayerController::ApplyHit(std::int32_t damage, std::int32_t enemyId) {
    // A body that died with hit points left (its owner reported the death) takes no more hits.
    if (!isRespawed || hp <= 0 || state == kStateDead) return false;
    if (damage < 0) {
        // A negative hit would heal past the owner's value; it counts as no damage.
        LogWarning("Player body " + std::to_string(playerId) + ": negative damage " + std::to_string(damage) +
                   " from " + std::to_string(enemyId) + " counts as 0");
        damage = 0;
    }
    hp = std::max(hp - damage, 0);
    ShowBlootEffect(enemyId);
    UpdateHP();
    return true;
}

void BasePlayerController::GetShot(std::int32_t damage, std::int32_t enemyId) {
    if (ApplyHit(damage, enemyId) && hp == 0) Die(enemyId);
}

void BasePlayerController::GetShotByHead(std::int32_t damage, std::int32_t enemyId) {
    if (!ApplyHit(damage, enemyId) || hp != 0) return;
    // Counted with the kill, when the owner names this device's player as the killer.
    killedByHeadShot = true;
    Die(enemyId);
}

void BasePlayerController::DestroyOnNetwork(std::int32_t enemyId) {
    if (!IsMine()) Die(enemyId);
}

void BasePlayerController::UpdateNetworkHp(std::int32_t hpValue) {
    UpdateHpValue(std::clamp(hpValue, 0, hpMax));
}

}  // namespace sf
