/*
 * Runs the local player's body in an offline mission: hit points, death, pickups and the link that
 * lets the firearms aim through this player. SetHpMax has to come before Start, because Start
 * fills hp from hpMax. Damage enters through GetHit, which may end in Die; healing enters through
 * RestoreHp and the trigger handler. All of these check state first, so after death neither hits
 * nor pickups change hp. The match controllers are looked up at each use and may be absent.
 */
#include "combat/FPSPlayerOfflineController.h"

#include <algorithm>
#include <string>

#include "combat/CombatMatch.h"
#include "combat/FirearmBehaviour.h"
#include "combat/FirstPersonMatch.h"
#include "combat/FirstPersonOfflineMatch.h"
#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Image.h"

namespace sf {
namespace {

FirstPersonOfflineMatch* OfflineMatch() {
    return Services::Has<FirstPersonOfflineMatch>() ? Services::Get<FirstPersonOfflineMatch>() : nullptr;
}

}  // namespace

void FPSPlayerOfflineController::SetHpMax(std::int32_t value) {
    hpMax = std::max(value, 0);
    // Lowering the maximum pulls hp down with it, so 80 of 100 becomes 50 of 50; raising it leaves
    // hp as it is until Start or healing.
    hp = std::min(hp, hpMax);
}

void FPSPlayerOfflineController::Start() {
    StartFirstPerson();
    hp = hpMax;
    state = kStateAlive;
    UpdateHP();
}

void FPSPlayerOfflineController::Update() { ReadInput(); }

void FPSPlayerOfflineController::FixedUpdate() { StepMovement(); }

void FPSPlayerOfflineController::LinkWeapon(std::int32_t slot, WeaponBehaviour& weapon) {
    if (slot != PlayerLoadout::kRifleSlot && slot != PlayerLoadout::kShortGunSlot &&
        slot != PlayerLoadout::kSniperSlot)
        return;
    // The firearm reads its aim point and sends its camera kick through this pointer; a weapon
    // that is not a firearm fails the cast and is left alone.
    if (auto* firearm = dynamic_cast<FirearmBehaviour*>(&weapon)) firearm->SetSriptPlayerOffline(this);
}

void FPSPlayerOfflineController::UpdateHP() {
    if (hpBar && hpMax > 0) hpBar->SetFillAmount(static_cast<float>(hp) / static_cast<float>(hpMax));
}

void FPSPlayerOfflineController::GetHit(std::int32_t dam, std::int32_t enemyId, Vector3 pos) {
    if (state == kStateDead) return;
    if (dam < 0) {
        // A negative hit would heal; it counts as no damage.
        LogWarning("FPSPlayerOfflineController::GetHit: negative damage " + std::to_string(dam) +
                   " counts as 0");
        dam = 0;
    }
    // Taking at most hp stops the count at zero: 50 damage on 30 hp takes 30.
    hp -= std::min(dam, hp);
    if (FirstPersonOfflineMatch* match = OfflineMatch()) match->ShowBloodSplatterEffect(true, enemyId, pos);
    if (hp <= 0) {
        hp = 0;
        Die(enemyId);
    }
    UpdateHP();
}

void FPSPlayerOfflineController::Die(std::int32_t enemyId) {
    if (state == kStateDead) return;
    // Set before the match is told, so a repeated call returns above and the death is reported
    // once.
    state = kStateDead;
    StopFootsteps();
    if (FirstPersonOfflineMatch* match = OfflineMatch())
        match->ShowPlayerDie(enemyId, transform().position(), transform().forward());
}

void FPSPlayerOfflineController::RestoreHp(std::int32_t val) {
    if (state == kStateDead) return;
    if (val < 0) {
        LogWarning("FPSPlayerOfflineController::RestoreHp: negative value " + std::to_string(val) +
                   " ignored");
        return;
    }
    // The 64-bit sum keeps a huge val from overflowing before the cap; 90 + 30 with a maximum of
    // 100 gives 100.
    hp = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{hp} + val, hpMax));
    UpdateHP();
}

void FPSPlayerOfflineController::ResecureBulletBox(std::int32_t bonusBullet, std::int32_t bonusBullelToal) {
    if (WeaponBehaviour* rifle = WeaponAt(PlayerLoadout::kRifleSlot))
        rifle->ReUpdateBullet(bonusBullet, bonusBullelToal);
}

void FPSPlayerOfflineController::OnTriggerEnter(GameObject& other) {
    if (other.isDestroyed() || state == kStateDead) return;
    if (other.CompareTag("Item")) {
        hp = hpMax;
        if (FirstPersonMatch* match = Controller()) match->PlaySoundHitItemEffect();
        UpdateHP();
        Destroy(other);
    } else if (other.CompareTag("ItemBullet")) {
        TakeAmmunitionBox();
        Destroy(other);
    }
}

void FPSPlayerOfflineController::TakeAmmunitionBox() {
    if (FirstPersonMatch* match = Controller()) match->PlaySoundHitItemEffect();
    if (FirstPersonOfflineMatch* match = OfflineMatch()) match->DecreaseRestoreBulletNumber();
    CombatMatch* counters = CombatController();
    for (const std::int32_t slot :
         {PlayerLoadout::kRifleSlot, PlayerLoadout::kShortGunSlot, PlayerLoadout::kSniperSlot}) {
        WeaponBehaviour* weapon = WeaponAt(slot);
        if (!weapon) continue;
        // The reserve is raised to half the total but never cut: with a total of 90, a reserve of
        // 20 becomes 45 and one of 60 stays 60.
        weapon->ReUpdateBullet(weapon->bulletMax,
                               std::max(weapon->bulletCapacity, weapon->bulletCapacityTotal / 2));
        if (counters)
            counters->UpdateBulletLeft(weapon->weaponType, weapon->bulletLeft, weapon->bulletCapacity);
    }
}

}  // namespace sf
