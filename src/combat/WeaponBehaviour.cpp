/*
 * Loads a weapon's stats from the player's catalogue on creation, tracks its ammunition counts,
 * and tilts its model while the player turns. Awake fills the stats through ApplyCatalogueStats,
 * which sets hasStats only after the whole record has passed its checks. Ammunition reports go
 * through Controller, which picks the match to tell. LateUpdate drives the sway from rotateByX.
 */
#include "combat/WeaponBehaviour.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatMatch.h"
#include "combat/CombatProfile.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"

namespace sf {
namespace {

// Brings an angle in degrees into -180..180.
float SignedAngle(float degrees) {
    // The remainder keeps the sign of its input and stays within 360 of zero, so one correction is
    // enough: 350 becomes -10 and -350 becomes 10.
    float angle = std::fmod(degrees, 360.0f);
    if (angle > 180) angle -= 360;
    if (angle < -180) angle += 360;
    return angle;
}

bool IsFirearmKind(std::int32_t type) {
    return type == WeaponBehaviour::kRifle || type == WeaponBehaviour::kShortGun ||
           type == WeaponBehaviour::kSniper;
}

// Why a record cannot arm a weapon, or empty when it can. Melee weapons and
// grenades have no magazine and no fire rate in the catalogue.
std::string CheckRecord(const Item& item, bool isFirearm) {
    // A melee weapon or grenade with no magazine and no fire rate passes as long as its damage is
    // not negative.
    if (!isFirearm) return item.Damage < 0 ? "damage " + std::to_string(item.Damage) + " is negative" : "";
    if (item.BulletNumber <= 0)
        return "magazine size " + std::to_string(item.BulletNumber) + " is not positive";
    if (item.FireRate <= 0) return "fire rate " + std::to_string(item.FireRate) + " is not positive";
    if (item.Capacity < 0) return "reserve " + std::to_string(item.Capacity) + " is negative";
    if (item.Damage < 0) return "damage " + std::to_string(item.Damage) + " is negative";
    return {};
}

}  // namespace

void WeaponBehaviour::Awake() {
    if (!soundEffect) soundEffect = GetComponent<AudioSource>();
    ApplyCatalogueStats();
}

void WeaponBehaviour::ApplyCatalogueStats() {
    const std::string weapon = "Weapon " + std::to_string(weaponId);
    if (!Services::Has<CombatProfile>()) {
        LogError(weapon + " refused: no player profile to read its stats from");
        return;
    }
    const CombatProfile& profile = *Services::Get<CombatProfile>();
    const std::int32_t level = profile.CheckItemLevel(weaponId);
    const std::optional<Item> item = profile.GetItemInfo(weaponId, level);
    if (!item) {
        LogError(weapon + " refused: not in the item catalogue");
        return;
    }
    // All checks come before the first assignment, so a refused weapon keeps its earlier values
    // and hasStats stays false.
    if (const std::string reason = CheckRecord(*item, IsFirearmKind(weaponType)); !reason.empty()) {
        LogError(weapon + " refused: " + reason + " in its catalogue record");
        return;
    }
    damage = item->Damage;
    accuracy = item->Accuracy;
    bulletMax = item->BulletNumber;
    bulletLeft = item->BulletNumber;
    bulletCapacity = item->Capacity;
    bulletCapacityTotal = item->Capacity;
    // The catalogue gives shots per minute.
    if (item->FireRate > 0) fireRate = 60.0f / static_cast<float>(item->FireRate);
    hasStats = true;
}

void WeaponBehaviour::ReUpdateBullet(std::int32_t BulletNumber, std::int32_t Capacity) {
    // Both counts are refused together if either is negative; there is no upper limit against
    // bulletMax.
    if (BulletNumber < 0 || Capacity < 0) {
        LogError("Weapon " + std::to_string(weaponId) + ": refused counts " + std::to_string(BulletNumber) +
                 "/" + std::to_string(Capacity));
        return;
    }
    bulletLeft = BulletNumber;
    bulletCapacity = Capacity;
}

CombatMatch* WeaponBehaviour::Controller() {
    // A controller set on the weapon wins over the registered one. The registered one is looked up
    // on each call and not stored, so a match registered later is still found.
    if (scriptGameController) return scriptGameController;
    if (Services::Has<CombatMatch>()) return Services::Get<CombatMatch>();
    if (!isMissingControllerReported) {
        isMissingControllerReported = true;
        LogError("Weapon " + std::to_string(weaponId) + " has no match controller");
    }
    return nullptr;
}

void WeaponBehaviour::ReportBullets() {
    if (CombatMatch* controller = Controller())
        controller->UpdateBulletLeft(weaponType, bulletLeft, bulletCapacity);
}

void WeaponBehaviour::LateUpdate() { Sway(); }

void WeaponBehaviour::Sway() {
    if (!weaponModel) return;
    const Vector3 euler = weaponModel->localEulerAngles();
    // Without the signed form, a roll of -1 read back as 359 would swing almost a full circle to
    // return to level.
    const float roll = SignedAngle(euler.z);
    // A turn speed that is not a number sways nothing rather than breaking the pose.
    const float turn = std::isfinite(rotateByX) ? rotateByX : 0.0f;
    // A turn speed of 60 leans the model 3 degrees; from 120 on it stays at 6.
    const float target = std::clamp(turn / 20.0f, -6.0f, 6.0f);
    const float rate = turn == 0 ? 3.0f : 2.0f;
    // The cap at 1 makes a long frame land on the target instead of overshooting it. At rate 2, a
    // 0.02 second frame closes 4 percent of the gap.
    const float blend = std::clamp(rate * engine().time().deltaTime, 0.0f, 1.0f);
    weaponModel->SetLocalEulerAngles({euler.x, euler.y, roll + (target - roll) * blend});
}

}  // namespace sf
