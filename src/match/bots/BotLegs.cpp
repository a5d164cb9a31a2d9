/*
 * Turns a goal and the state of the guns into stick, look, jump and weapon input on the caller's
 * BotPlayerInput. StickToward follows a cached path, and CheckStuck cuts that path's life short
 * when the body makes no headway. HandleWeapons runs on a cooldown of its own. The timers advance
 * only by the seconds passed in, so each call must be given the time since the last one.
 */
#include "match/bots/BotLegs.h"

#include <algorithm>
#include <cmath>

#include "combat/FirstPersonPlayer.h"
#include "combat/PlayerLoadout.h"
#include "combat/WeaponBehaviour.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/navigation/Navigation.h"

namespace sf {
namespace {

constexpr float kCornerReached = 0.7f;
constexpr float kStuckSeconds = 1.5f;
constexpr float kStuckSpeed = 0.5f;  // metres per second: slower than this while walking is stuck
constexpr float kWeaponChangeSeconds = 1.5f;

}  // namespace

Vector2 BotLegs::StickToward(const Transform& body, const Transform* camera, Vector3 goal, float seconds,
                             BotPlayerInput& input) {
    const Vector3 foot = body.position();
    Navigation* navigation = Services::Has<Navigation>() ? Services::Get<Navigation>() : nullptr;
    repathIn -= seconds;
    // An empty path asks again on the very next call, without waiting for the timer; a failed
    // calculation clears the corners and so lands here too.
    if (navigation && (repathIn <= 0 || Distance(goal, pathGoal) > kRepathDistance || path.corners.empty())) {
        repathIn = kRepathSeconds;
        pathGoal = goal;
        if (!navigation->CalculatePath(foot, goal, path)) path.ClearCorners();
    }
    Vector3 next = goal;
    if (navigation) {
        // The first corner is the start snapped onto the mesh, which may lie behind the body.
        const auto from = path.corners.size() > 1 ? path.corners.begin() + 1 : path.corners.end();
        // Height is left out, so a corner counts as reached when the body is above or below it.
        // With corners 0.4 m and 3 m away on the flat, the first is skipped and the second becomes
        // the next point.
        const auto corner = std::find_if(from, path.corners.end(), [&](Vector3 point) {
            return Distance(Vector3{point.x, 0, point.z}, Vector3{foot.x, 0, foot.z}) > kCornerReached;
        });
        // No corner is left, either because the end is reached or because there is no path, so the
        // body stands still. Without navigation it heads straight for the goal instead.
        if (corner == path.corners.end()) return {};
        next = *corner;
    }
    Vector3 direction = next - foot;
    direction.y = 0;
    if (direction.Magnitude() < 1e-3f) return {};
    direction = direction.Normalized();
    // Without a target, the bot faces where it walks, as players do.
    if (!input.HasTarget()) input.TurnToward(camera ? camera->forward() : body.forward(), direction, seconds);
    // The stick is relative to the body, not the camera. Scaling the larger axis to 1 keeps full
    // deflection: a heading 30 degrees to the right gives (0.5, 0.87), which becomes (0.58, 1).
    const Vector2 stick{Dot(direction, body.right()), Dot(direction, body.forward())};
    const float length = std::max(std::abs(stick.x), std::abs(stick.y));
    return length > 1e-3f ? stick * (1 / length) : Vector2{};
}

bool BotLegs::CheckStuck(Vector3 foot, bool isWalking, float seconds, BotPlayerInput& input) {
    // The speed limit is scaled to the frame: over 0.02 s, moving less than 0.01 m counts as
    // stuck. One frame of proper movement, or of not walking, starts the count again.
    if (isWalking && Distance(foot, lastPosition) < kStuckSpeed * seconds) {
        stuckSeconds += seconds;
    } else {
        stuckSeconds = 0;
    }
    // Updated while standing too, so the next walking frame is compared with the frame just before
    // it.
    lastPosition = foot;
    if (stuckSeconds <= kStuckSeconds) return false;
    input.PressJump();
    // Makes the next StickToward calculate a path from where the body is now.
    repathIn = 0;
    stuckSeconds = 0;
    return true;
}

void BotLegs::HandleWeapons(FirstPersonPlayer& body, float enemyDistance, float seconds,
                            BotPlayerInput& input) {
    weaponCooldown -= seconds;
    // After a reload or a switch nothing more is pressed until the cooldown ends, which gives that
    // action time to play out.
    if (weaponCooldown > 0) return;
    const auto hasAmmo = [&](std::int32_t slot) {
        const WeaponBehaviour* weapon = body.ListWeapons[static_cast<std::size_t>(slot)];
        return weapon && (weapon->BulletLeft() > 0 || weapon->BulletCapacity() > 0);
    };
    const WeaponBehaviour* weapon = body.GetScriptCurrWeapon();
    // Reloading comes before choosing a slot, so a gun with spare rounds is refilled rather than
    // swapped away.
    if (weapon && weapon->BulletLeft() == 0 && weapon->BulletCapacity() > 0) {
        input.PressReload();
        weaponCooldown = kWeaponChangeSeconds;
        return;
    }
    std::int32_t wanted = enemyDistance < kShortGunRange && hasAmmo(PlayerLoadout::kShortGunSlot)
                              ? PlayerLoadout::kShortGunSlot
                              : PlayerLoadout::kRifleSlot;
    // The preferred gun is dry or absent. At 6 m with an empty shotgun, wanted is already the
    // rifle; if that is dry as well, the knife is left.
    if (!hasAmmo(wanted))
        wanted = hasAmmo(PlayerLoadout::kRifleSlot)      ? PlayerLoadout::kRifleSlot
                 : hasAmmo(PlayerLoadout::kShortGunSlot) ? PlayerLoadout::kShortGunSlot
                                                         : PlayerLoadout::kMeleeSlot;
    if (wanted != body.GetCurrWeapon() && body.ListWeapons[static_cast<std::size_t>(wanted)]) {
        input.SelectSlot(wanted);
        weaponCooldown = kWeaponChangeSeconds;
    }
}

}  // namespace sf
