// The common base of every player body of an online match: identity, hit
// points and movement state, and the hit-point operations other devices call
// over the network (GetShot, DestroyOnNetwork, UpdateNetworkHp). Every device
// keeps its own copy of every player's hit points; death is shown on each
// device on its own and runs at most once per body, while the killer is the
// one the owner names in its death report. Hits are ignored during spawn
// protection, after death and at 0 hit points; hp stays within 0..hpMax.
#pragma once

#include <cstdint>
#include <string>

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/room/RoomTypes.h"

namespace sf {

class CombatMatch;
class CombatNetwork;

class BasePlayerController : public Component {
public:
    static constexpr std::int32_t kStateAlive = 0;
    static constexpr std::int32_t kStateDead = 100;

    std::int32_t state = kStateAlive;
    std::int32_t moveState = 1;   // 1 standing, 2 crouching
    std::int32_t weaponType = 1;  // 1 rifle class, 2 shotgun class, 3 melee
    std::string playerName;
    float moveSpreed = 0;
    Vector3 m_CurrentMovement;
    float m_CurrentTurnSpeed = 0;
    // The room service's transform synchronisation on this object, when it has one.
    Component* m_TransformView = nullptr;
    Vector2 moveJoystick;
    bool isFire = false;

    std::int32_t PlayerId() const { return playerId; }
    // The body's network view id; the body answers remote calls under it.
    void SetPlayerId(std::int32_t id);
    const std::string& PlayerName() const { return playerName; }
    void SetPlayerName(std::string name) { playerName = std::move(name); }
    float CurrentTurnSpeed() const { return m_CurrentTurnSpeed; }
    void SetCurrentTurnSpeed(float speed) { m_CurrentTurnSpeed = speed; }
    std::int32_t HpMax() const { return hpMax; }
    void SetHpMax(std::int32_t value);
    std::int32_t State() const { return state; }
    void SetState(std::int32_t value) { state = value; }
    std::int32_t Hp() const { return hp; }
    bool IsRespawed() const { return isRespawed; }

    virtual void Die(std::int32_t enemyId);
    virtual void UpdateHP();
    virtual void UpdateHpValue(std::int32_t hpValue);
    virtual void ShowBlootEffect(std::int32_t enemyId);

    // Remote-callable.
    void GetShot(std::int32_t damage, std::int32_t enemyId);
    virtual void DestroyOnNetwork(std::int32_t enemyId);
    void UpdateNetworkHp(std::int32_t hpValue);
    // Local: the shooter's own copy of a head hit; a kill it makes counts as a
    // head shot once the owner credits it to this device's player.
    void GetShotByHead(std::int32_t damage, std::int32_t enemyId);
    void SetRespawedOk() { isRespawed = true; }

    // True on the device that owns this body's network view.
    bool IsMine() const;

    void OnDestroy() override;

    // Stops answering remote calls and stream updates (a dead remote body switches
    // its view off; a body the match drops leaves its id free at once).
    void DetachFromNetwork();

protected:
    // Runs a remote call addressed to this body; false when the name is not one
    // of this body's calls. Derived bodies add theirs and fall back to this one.
    virtual bool HandleRemoteCall(const RoomCall& call);
    // The body's state stream: the owner writes it, the other devices read it.
    // Reads come only from the body's owner; the base body streams nothing.
    virtual void WriteState(ValueList& values) { (void)values; }
    virtual void ReadState(const ValueList& values) { (void)values; }
    static CombatMatch* Match();
    static CombatNetwork* Network();

    std::int32_t hp = 0;
    std::int32_t hpMax = 0;
    std::int32_t playerId = 0;
    bool isRespawed = false;
    // This copy died of this device's own head hit.
    bool killedByHeadShot = false;

private:
    // Steps 1 to 4 of a hit; true when the hit landed.
    bool ApplyHit(std::int32_t damage, std::int32_t enemyId);

    std::int32_t registeredViewId = 0;
};

}  // namespace sf
