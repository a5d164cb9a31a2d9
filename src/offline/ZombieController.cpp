/*
 * Runs a zombie as a state machine whose current number is mirrored into the Animator's "State".
 * Start finds the hands and the steering component and draws the random variants; Update then
 * renews the path and rechecks the state on two separate countdowns, while LateUpdate corrects
 * where root motion has put the body. Walking, closing in and attacking follow from distance,
 * whereas GetHit leads to the hit and dead states. Death is final: Update stops at once, further
 * hits are dropped and the delayed return from a hit is skipped.
 */
#include "offline/ZombieController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/FPSPlayerOfflineController.h"
#include "offline/EnemyAttack.h"
#include "offline/EnemyMatch.h"
#include "offline/OfflineRandom.h"
#include "offline/SteerPathFollowCompac.h"
#include "platform/animation/Animator.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"

namespace sf {
namespace {

// Works in double so that a large base cannot overflow before the clamp. In the default rounding
// mode nearbyint sends ties to the even number: 15 plus 10 percent is 16.5 and gives 16.
std::int32_t PlusPercent(std::int32_t base, std::int32_t percent) {
    const double value = static_cast<double>(base) + static_cast<double>(base) * percent / 100.0;
    return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), double{INT32_MIN}, double{INT32_MAX}));
}

Navigation* SceneNavigation() { return Services::Has<Navigation>() ? Services::Get<Navigation>() : nullptr; }

EnemyMatch* Match() { return Services::Has<EnemyMatch>() ? Services::Get<EnemyMatch>() : nullptr; }

// Skips height and the square root, so results must be compared with squared limits: 2 stands for
// about 1.41 units.
float FlatSqrDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

// Uses hpPlus and damagePlus as they are now, so set them first. hpMax leaves out the bonus and hp
// can start above it: 100 with hpPlus 20 gives hpMax 100 and hp 120. Hands not found yet get the
// damage in Start.
void ZombieController::SetParams(std::int32_t hpValue, std::int32_t dam) {
    hpMax = hpValue;
    hp = PlusPercent(hpValue, hpPlus);
    damage = PlusPercent(dam, damagePlus);
    for (EnemyAttack* hand : {scriptEnemyAttackLeft, scriptEnemyAttackRight}) {
        if (hand) hand->SetDamage(damage);
    }
}

void ZombieController::SetPlayerTransform(Transform* target) {
    player = target ? target->gameObject().ref() : ObjectRef<GameObject>();
    auto* body = target ? target->gameObject().GetComponent<FPSPlayerOfflineController>() : nullptr;
    for (EnemyAttack* hand : {scriptEnemyAttackLeft, scriptEnemyAttackRight}) {
        if (hand) hand->SetScriptPlayerOffline(body);
    }
}

Transform* ZombieController::Player() const {
    GameObject* target = player.Get();
    return target && !target->isDestroyed() ? &target->transform() : nullptr;
}

void ZombieController::SetEnemyId(std::int32_t value) {
    enemyId = value;
    for (EnemyAttack* hand : {scriptEnemyAttackLeft, scriptEnemyAttackRight}) {
        if (hand) hand->SetEnemyId(value);
    }
}

// Searches depth-first from this object, last child first; if several objects share the name, the
// first one reached wins. A match without a detector is given one, so null means that no object
// bears the name.
EnemyAttack* ZombieController::FindHand(const char* name) {
    std::vector<Transform*> open{&transform()};
    while (!open.empty()) {
        Transform* at = open.back();
        open.pop_back();
        if (at->gameObject().name() == name) {
            auto* hand = at->gameObject().GetComponent<EnemyAttack>();
            return hand ? hand : at->gameObject().AddComponent<EnemyAttack>();
        }
        for (std::size_t i = 0; i < at->childCount(); ++i) open.push_back(at->GetChild(i));
    }
    return nullptr;
}

void ZombieController::Start() {
    ani = GetComponent<Animator>();
    scriptStearFollow = GetComponent<SteerPathFollowCompac>();
    if (!scriptStearFollow) scriptStearFollow = gameObject().AddComponent<SteerPathFollowCompac>();
    if (!scriptEnemyAttackLeft) scriptEnemyAttackLeft = FindHand(kLeftHandName);
    if (!scriptEnemyAttackRight) scriptEnemyAttackRight = FindHand(kRightHandName);
    for (EnemyAttack* hand : {scriptEnemyAttackLeft, scriptEnemyAttackRight}) {
        if (!hand) continue;
        hand->SetDamage(damage);
        hand->SetEnemyId(enemyId);
        hand->SetArmed(false);
    }
    // Hands found just above missed any earlier call, so the current target is passed on again.
    SetPlayerTransform(Player());

    OfflineRandom& random = OfflineRandom::Shared();
    // The upper bound is exclusive: r is 0 to 9, so variants 1, 2 and 3 have three chances in ten
    // each and variant 20 has one.
    const int r = random.Range(0, 10);
    standUpType = r < 3 ? 1 : r < 6 ? 2 : r < 9 ? 3 : 20;
    if (ani) {
        ani->SetInteger("StandUpType", standUpType);
        ani->SetInteger("WalkType", random.Range(1, 9));
    }
    if (state != kStateDead) SetState(kStateWalking);
    // The bounds are hundredths of a unit: by default the reach is 4.5 to 5.49, and its square
    // 20.25 to about 30.14, ready to compare with FlatSqrDistance.
    const float reach = static_cast<float>(random.Range(minRange, maxRange)) / 100.0f;
    attackRange = reach * reach;
    restPosition = transform().position();
    hasStarted = true;
}

void ZombieController::SetState(std::int32_t value) {
    state = value;
    if (ani) ani->SetInteger("State", value);
}

void ZombieController::ArmHands(bool armed) {
    for (EnemyAttack* hand : {scriptEnemyAttackLeft, scriptEnemyAttackRight}) {
        if (hand) hand->SetArmed(armed);
    }
}

void ZombieController::Update() {
    if (state == kStateDead) return;
    Transform* target = Player();
    if (!target) {
        // Nothing to hunt: stand where it is.
        if (scriptStearFollow && !scriptStearFollow->Path().empty()) scriptStearFollow->SetPath({});
        ArmHands(false);
        return;
    }
    const float deltaTime = engine().time().deltaTime;
    timeUpdateTarget -= deltaTime;
    if (timeUpdateTarget <= 0) {
        const float d = Distance(transform().position(), target->position());
        // A near target gets fresh paths more often; at 10 units the next search is 3 s away.
        // Setting the countdown before the search makes a failed one wait its turn too.
        timeUpdateTarget = d < 7 ? 1.0f : d < 15 ? 3.0f : 5.0f;
        FindPathToTarget(target->position());
    }
    timeCheckState -= deltaTime;
    if (timeCheckState <= 0) {
        timeCheckState = 0.25f;
        CheckToUpdateState();
    }
}

void ZombieController::LateUpdate() {
    Transform& body = transform();
    // Before Start has run, restPosition is not yet a real place, hence the hasStarted test. A
    // dead zombie keeps its root motion, so the death clip may shift it.
    if (!Player() || state == kStateDead) {
        // Root motion of a zombie that should stand still is taken back.
        if (hasStarted && state != kStateDead) body.SetPosition(restPosition);
        return;
    }
    restPosition = body.position();
    // Root motion knows no walls: the zombie is kept on the walkable surface.
    if (Navigation* navigation = SceneNavigation()) {
        if (const auto hit = navigation->SamplePosition(restPosition, kNavMeshSnapDistance)) {
            restPosition = hit->position;
            body.SetPosition(restPosition);
        }
    }
}

// Each early return leaves the previous path in force, and the zombie goes on along the old
// corners. Partial paths are refused, as are those with fewer than two corners, which would give
// the steering nothing to aim at.
void ZombieController::FindPathToTarget(Vector3 target) {
    Navigation* navigation = SceneNavigation();
    if (!navigation) return;
    const auto end = navigation->SamplePosition(target, kNavMeshSnapDistance);
    if (!end) return;
    NavMeshPath next;
    if (!navigation->CalculatePath(transform().position(), end->position, next)) return;
    if (next.status != NavMeshPathStatus::PathComplete || next.corners.size() < 2) return;
    path = std::move(next);
    if (scriptStearFollow) scriptStearFollow->SetPath(path.corners);
}

void ZombieController::CheckToUpdateState() {
    Transform* target = Player();
    if (!target) return;
    const float q = FlatSqrDistance(transform().position(), target->position());
    // An attack begins below a squared distance of 1 but ends only above 2, so a target hovering
    // at 1.2 units (1.44) does not flip the state at each check. The hit state falls to default
    // and is ended by the timer set in GetHit.
    switch (state) {
        case kStateWalking:
            if (q < 1)
                SetState(kStateAttacking);
            else if (q < attackRange)
                SetState(kStateClosingIn);
            break;
        case kStateClosingIn:
            if (q < 1) SetState(kStateAttacking);
            break;
        case kStateAttacking:
            if (q > 2) {
                SetState(kStateClosingIn);
                ArmHands(false);
            }
            break;
        default:
            break;
    }
}

void ZombieController::OnAttack() {
    if (state == kStateAttacking) ArmHands(true);
}

void ZombieController::OffAttack() { ArmHands(false); }

void ZombieController::OnAnimationEvent(std::string_view name) {
    if (name == "OnAttack")
        OnAttack();
    else if (name == "OffAttack")
        OffAttack();
}

void ZombieController::GetHit(std::int32_t amount, std::int32_t type) {
    if (state == kStateDead) return;
    if (amount < 0) {
        LogWarning("ZombieController::GetHit: negative damage " + std::to_string(amount) + " counts as 0");
        amount = 0;
    }
    // The loss is capped at what is left, so 30 hit points struck for 50 end at 0. An amount of 0
    // still causes the hit reaction while hp is above 0.
    hp -= std::min(amount, std::max(hp, 0));
    if (hp > 0) {
        // A hit interrupts the blow: the hands must not stay armed through the reaction.
        ArmHands(false);
        SetState(kStateHit);
        Invoke("BackToClosingIn", 0.5f, [this] {
            if (state != kStateDead) SetState(kStateClosingIn);
        });
        return;
    }
    Die(type);
}

void ZombieController::Die(std::int32_t type) {
    hp = 0;
    SetState(kStateDead);
    OfflineRandom& random = OfflineRandom::Shared();
    if (standUpType == 20) {
        // Only a grenade keeps variant 20 from its own clip; the exclusive bound makes the choice
        // Die3 to Die7.
        deathAnimation = type == kGrenadeHit ? "Die" + std::to_string(random.Range(3, 8)) : "Die20";
    } else if (type == kSniperHeadHit || type == kGrenadeHit) {
        deathAnimation = "Die" + std::to_string(random.Range(3, 8));
    } else if (type == kMeleeHit) {
        deathAnimation = "Die" + std::to_string(random.Range(1, 3));
    } else {
        deathAnimation = "Die" + std::to_string(random.Range(1, 8));
    }
    if (ani) ani->Play(deathAnimation);
    if (scriptStearFollow) scriptStearFollow->SetPath({});
    if (EnemyMatch* match = Match()) {
        match->RemoveEnemyFromList(transform());
        // The head shot first: the last kill ends the mission, which counts nothing after it.
        if (type == kGunHeadHit || type == kSniperHeadHit) match->IncreaseHeadshotCounter();
        match->DecreaseEnemyNumber();
    }
    ArmHands(false);
    // The solid colliders go one second before the object itself; triggers are left as they are.
    Invoke("DisableCollider", 2.0f, [this] {
        for (Collider* collider : gameObject().GetComponentsInChildren<Collider>(true)) {
            if (!collider->isTrigger()) collider->SetEnabled(false);
        }
    });
    Destroy(gameObject(), 3.0f);
}

}  // namespace sf
