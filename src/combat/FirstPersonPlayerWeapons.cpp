// The weapons of the first-person player: building the five by slot from the
// checked loadout, carrying the bullet counts from one life to the next,
// switching, the grenade throw, and the hide and show motions.
#include <algorithm>
#include <cstdio>
#include <string>

#include "combat/CombatMatch.h"
#include "combat/FirstPersonMatch.h"
#include "combat/FirstPersonPlayer.h"
#include "combat/FirstPersonProfile.h"
#include "combat/WeaponBehaviour.h"
#include "platform/character/CharacterController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"

namespace sf {
namespace {

// The kinds whose bullet counts are carried between lives. Weapons of other kinds keep the counts
// they were built with.
bool IsCountedKind(std::int32_t type) {
    return type == WeaponBehaviour::kRifle || type == WeaponBehaviour::kShortGun ||
           type == WeaponBehaviour::kSniper;
}

// Pads with zeros to match the template names: 7 becomes "0007", while 12345 keeps all five
// digits.
std::string FourDigits(std::int32_t id) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(id));
    return digits;
}

}  // namespace

// Null also stands for a slot in range that holds no weapon, such as slot 5 or one whose template
// could not be built, so callers test the result.
WeaponBehaviour* FirstPersonPlayer::WeaponAt(std::int32_t slot) const {
    return slot >= 0 && slot < kWeaponSlots ? ListWeapons[static_cast<std::size_t>(slot)] : nullptr;
}

void FirstPersonPlayer::StartFirstPerson() {
    Fields fields = MovementFields();
    isUsingGrenade = false;
    fields.isFire = false;
    isFootStepPlaying = false;
    if (!rigi) rigi = Body().GetComponent<CharacterController>();
    // StepMovement moves the body right after it sets the step's velocity.
    if (rigi) rigi->isSteppedByOwner = true;
    fields.moveJoystick = {};
    LoadWeaponEquipted();
    // The first weapon is put in hand directly, after the slots are filled. UseWeapon would not do
    // it: it returns at once when asked for the slot already in currWeapon.
    currWeapon = PlayerLoadout::kRifleSlot;
    scriptCurrWeapon = WeaponAt(currWeapon);
    ShowWeapon(currWeapon);
    if (FirstPersonMatch* match = Controller()) match->HideSniperMode();
    const FirstPersonProfile* profile =
        Services::Has<FirstPersonProfile>() ? Services::Get<FirstPersonProfile>() : nullptr;
    if (profile) {
        // LevelSpeed is a percentage of 4.5 units per second: 100 gives 4.5 and 120 gives 5.4.
        fields.moveSpreed = static_cast<float>(profile->LevelSpeed()) * 4.5f / 100.0f;
    } else {
        LogError("FirstPersonPlayer: no profile registered; walking at the level-100 speed");
        fields.moveSpreed = 4.5f;
    }
}

void FirstPersonPlayer::LoadWeaponEquipted() {
    ListWeapons = {};
    if (const FirstPersonProfile* profile =
            Services::Has<FirstPersonProfile>() ? Services::Get<FirstPersonProfile>() : nullptr) {
        loadout = CheckLoadout(*profile, isOnline);
    } else {
        LogError("FirstPersonPlayer: no profile registered; spawning with the default loadout");
        loadout = {};
    }
    for (std::int32_t slot = 0; slot < PlayerLoadout::kSlotCount; ++slot)
        ListWeapons[static_cast<std::size_t>(slot)] =
            LoadWeapon(slot, loadout.itemIds[static_cast<std::size_t>(slot)]);

    // Ammunition carries over from one life to the next within a match.
    FirstPersonMatch* match = Controller();
    CombatMatch* counters = CombatController();
    if (!match) return;
    // Read once before the loop, and the flag is set only after it, so all counted weapons of this
    // spawn are treated alike. Without a match the function has already returned and the flag is
    // untouched.
    const bool isFirstLife = !match->IsBulletInit();
    for (WeaponBehaviour* weapon : ListWeapons) {
        if (!weapon || !IsCountedKind(weapon->weaponType)) continue;
        if (isFirstLife) {
            weapon->ReUpdateBullet(weapon->bulletMax, weapon->bulletCapacity);
        } else {
            const BulletCount count = match->GetBulletLeft(weapon->weaponType);
            weapon->ReUpdateBullet(count.left, count.capacity);
        }
        // The counts are read back from the weapon after ReUpdateBullet, so the counters receive
        // what the weapon actually holds.
        if (counters)
            counters->UpdateBulletLeft(weapon->weaponType, weapon->bulletLeft, weapon->bulletCapacity);
    }
    match->SetIsBulletInit(true);
}

WeaponBehaviour* FirstPersonPlayer::LoadWeapon(std::int32_t slot, std::int32_t itemId) {
    Engine& engine = Body().engine();
    const std::string path =
        std::string(isOnline ? "Weapons/weapon_" : "Weapons/weapon_offline_") + FourDigits(itemId);
    const std::int32_t fallback = PlayerLoadout::kDefaultItemIds[static_cast<std::size_t>(slot)];
    if (!engine.templates().Contains(path)) {
        LogError("FirstPersonPlayer: no weapon template \"" + path + "\" for slot " + std::to_string(slot));
        // A missing template is replaced by the slot's default item, and loadout is corrected so
        // that Loadout() names the weapon really built. The recursion goes one level deep at most,
        // because the second call has itemId equal to fallback and returns null if that is missing
        // too.
        if (itemId != fallback) {
            loadout.itemIds[static_cast<std::size_t>(slot)] = fallback;
            return LoadWeapon(slot, fallback);
        }
        return nullptr;
    }
    Transform& holder = WeaponOrder ? *WeaponOrder : Body().transform();
    GameObject* object = engine.Instantiate(path, holder.position(), holder.rotation(), &holder);
    if (!object) return nullptr;
    object->transform().SetLocalPosition({});
    object->transform().SetLocalRotation(Quaternion::Identity());
    WeaponBehaviour* weapon = object->GetComponentInChildren<WeaponBehaviour>(true);
    if (!weapon) {
        LogError("FirstPersonPlayer: weapon template \"" + path + "\" has no weapon");
        engine.Destroy(*object);
        return nullptr;
    }
    // The weapon learns its holder before it is put to sleep; it then waits inactive until
    // ShowWeapon starts ShowRoutine, which activates it.
    LinkWeapon(slot, *weapon);
    weapon->gameObject().SetActive(false);
    return weapon;
}

// Slots 1 to 4 only; the grenade comes up through UseGrenade, which leaves currWeapon alone. The
// old slot is hidden before currWeapon changes, since HideWeapon needs the old number.
void FirstPersonPlayer::UseWeapon(std::int32_t type) {
    if (type < PlayerLoadout::kRifleSlot || type > PlayerLoadout::kSniperSlot) {
        LogError("FirstPersonPlayer::UseWeapon: slot " + std::to_string(type) + " is not 1 to 4, ignored");
        return;
    }
    if (type == currWeapon) return;
    // A weapon put away while its trigger is held must not fire when it comes back.
    if (scriptCurrWeapon) scriptCurrWeapon->SetIsShooting(false);
    HideWeapon(currWeapon);
    currWeapon = type;
    scriptCurrWeapon = WeaponAt(type);
    ShowWeapon(type);
    if (scriptCurrWeapon) scriptCurrWeapon->Ready();
    FirstPersonMatch* match = Controller();
    if (type == PlayerLoadout::kSniperSlot) {
        // The sniper slot is recorded as kRifle here, while the other devices are sent the real
        // slot. Code that needs the slot must read currWeapon, not weaponType.
        MovementFields().weaponType = WeaponBehaviour::kRifle;
        if (match) match->ShowSniperMode();
        if (scriptCurrWeapon) scriptCurrWeapon->Unzoom();
    } else {
        MovementFields().weaponType = type;
        if (match) match->HideSniperMode();
    }
    SendToOthers("ChangeWeapon", {Value(type)});
}

void FirstPersonPlayer::UseGrenade() {
    if (isUsingGrenade || IsProtected()) return;
    // Blocks firing and a second throw until ThrowGrenade clears it, 0.5 + 1.4 = 1.9 seconds
    // later. currWeapon is not changed meanwhile, as it records which weapon to bring back.
    isUsingGrenade = true;
    if (isOnline) {
        // Online the match is told one second later, offline at once. The controller is looked up
        // when the delay ends, not captured now.
        Body().Invoke("UseGrenadeCooldown", kGrenadeCooldownDelay, [this] {
            if (FirstPersonMatch* match = Controller()) match->useGrenade();
        });
    } else if (FirstPersonMatch* match = Controller()) {
        match->useGrenade();
    }
    if (scriptCurrWeapon) scriptCurrWeapon->SetIsShooting(false);
    HideWeapon(currWeapon);
    scriptCurrWeapon = WeaponAt(PlayerLoadout::kGrenadeSlot);
    ShowWeapon(PlayerLoadout::kGrenadeSlot);
    Body().StartCoroutine(ThrowGrenade());
}

Routine FirstPersonPlayer::ThrowGrenade() {
    co_await WaitForSeconds(kGrenadeThrowDelay);
    // After 0.5 seconds of game time the grenade has risen from -0.565 to about -0.065, so it is
    // thrown just before the show motion ends. The slot is looked up again after each wait instead
    // of keeping a pointer across it.
    if (WeaponBehaviour* grenade = WeaponAt(PlayerLoadout::kGrenadeSlot)) grenade->Fire();
    co_await WaitForSeconds(kGrenadeRestoreDelay);
    Body().StopCoroutine(weaponMotions[PlayerLoadout::kGrenadeSlot]);
    if (WeaponBehaviour* grenade = WeaponAt(PlayerLoadout::kGrenadeSlot))
        grenade->gameObject().SetActive(false);
    // Takes currWeapon as it is now, so a switch made during the throw decides which weapon
    // returns.
    scriptCurrWeapon = WeaponAt(currWeapon);
    ShowWeapon(currWeapon);
    isUsingGrenade = false;
}

void FirstPersonPlayer::ShowWeapon(std::int32_t slot) {
    WeaponBehaviour* weapon = WeaponAt(slot);
    if (!weapon) return;
    // Each slot has one motion at a time. Without stopping the old one, a hide still running could
    // switch off a weapon that has just been shown again. Motions of different slots may overlap,
    // as in a switch.
    RoutineHandle& motion = weaponMotions[static_cast<std::size_t>(slot)];
    Body().StopCoroutine(motion);
    motion = Body().StartCoroutine(ShowRoutine(*weapon));
}

void FirstPersonPlayer::HideWeapon(std::int32_t slot) {
    WeaponBehaviour* weapon = WeaponAt(slot);
    if (!weapon) return;
    RoutineHandle& motion = weaponMotions[static_cast<std::size_t>(slot)];
    Body().StopCoroutine(motion);
    motion = Body().StartCoroutine(HideRoutine(*weapon));
}

Routine FirstPersonPlayer::HideRoutine(WeaponBehaviour& weapon) {
    Transform& model = weapon.transform();
    model.SetLocalPosition({});
    float height = 0;
    while (height > kWeaponHiddenHeight) {
        co_await NextFrame();
        height -= kWeaponHideSpeed * weapon.engine().time().deltaTime;
        model.SetLocalPosition({0, height, 0});
    }
    weapon.gameObject().SetActive(false);
}

Routine FirstPersonPlayer::ShowRoutine(WeaponBehaviour& weapon) {
    Transform& model = weapon.transform();
    float height = kWeaponHiddenHeight;
    // Lowered before it is activated, so the weapon does not appear for a frame at the height it
    // last had. The rise is capped at 0, its resting height.
    model.SetLocalPosition({0, height, 0});
    weapon.gameObject().SetActive(true);
    while (height < 0) {
        co_await NextFrame();
        height = std::min(0.0f, height + kWeaponShowSpeed * weapon.engine().time().deltaTime);
        model.SetLocalPosition({0, height, 0});
    }
}

}  // namespace sf
