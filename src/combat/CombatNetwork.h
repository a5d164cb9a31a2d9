// What the combatants need of the room service: whether this device owns a
// network view, remote calls by name addressed to a view, the view's state
// stream, and removal of this player's buffered calls. RoomCombatNetwork binds it to the room service;
// InProcessCombatNetwork serves tests. As with the room service, a call to All
// runs on the local view at once, before it is sent to the others.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/room/RoomTypes.h"

namespace sf {

// The remote calls of a combatant, as they are named on the wire.
inline constexpr const char* kGetShotCall = "GetShot";
inline constexpr const char* kDestroyOnNetworkCall = "DestroyOnNetwork";
inline constexpr const char* kUpdateNetworkHpCall = "UpdateNetworkHp";
inline constexpr const char* kPunFireCall = "PunFire";
inline constexpr const char* kReloadBulletCall = "ReloadBullet";
inline constexpr const char* kMeleeAttackCall = "MeleeAttack";
inline constexpr const char* kDoThrowGrenadeCall = "DoThrowGrenade";
inline constexpr const char* kChangeWeaponCall = "ChangeWeapon";
inline constexpr const char* kChangeMoveStateCall = "ChangeMoveState";
inline constexpr const char* kShowJumpUpCall = "ShowJumpUp";

using RemoteCallHandler = std::function<void(const RoomCall&)>;

// A view's state stream: `write` fills the owner's next update (owned views only,
// at the room's send rate); `read` takes an update on the other devices with the
// actor the room service stamped as its sender. Either may be empty.
struct ViewStream {
    std::function<void(ValueList&)> write;
    std::function<void(const ValueList&, std::int32_t senderActorNumber)> read;
};

class CombatNetwork {
public:
    virtual ~CombatNetwork() = default;

    // True when the local player allocated the view (its own first-person body).
    virtual bool IsMine(std::int32_t viewId) const = 0;
    virtual void RegisterView(std::int32_t viewId, RemoteCallHandler handler, ViewStream stream = {}) = 0;
    virtual void UnregisterView(std::int32_t viewId) = 0;
    // False (and logged) when the call cannot be sent.
    virtual bool SendCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                          ValueList args) = 0;
    virtual bool RemoveOwnBufferedCalls() = 0;
};

}  // namespace sf
