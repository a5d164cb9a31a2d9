// The character shown on the home, the armory and the profile page, holding a
// weapon model at its hand anchor. Models are the templates "ProfilePlayer_<id>"
// and "WeaponsHome/weapon_tps_<id>" (ids as four digits); a skin without a model
// is shown as 3101, a missing weapon model leaves the hands empty.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class Engine;
class GameObject;
class Transform;

// "ProfilePlayer_" / "WeaponsHome/weapon_tps_" / "DetailWeapon/weapon_tps_" and the id as "{0:0000}".
std::string CharacterModelPath(std::int32_t characterId);
std::string HomeWeaponModelPath(std::int32_t weaponId);
std::string DetailWeaponModelPath(std::int32_t weaponId);
// The stance parameter "WeaponType" for a held weapon: id mod 1000 of 100-199 -> 1,
// 200-299 -> 2, 300-399 -> 3, 400 and above -> 1; below 100: 0 (leave unchanged).
int WeaponTypeOf(std::int32_t weaponId);

class PlayerAtHome : public Component {
public:
    static constexpr std::int32_t kFallbackCharacterId = 3101;

    void Awake() override;
    void OnEnable() override;
    // Nothing when `id` is held already; else the held model is replaced.
    void ReplaceWeapon(std::int32_t id);

    Transform* WeaponPos = nullptr;  // the hand anchor ("WeaponPos" child, else the model root)
    ObjectRef<GameObject> Weapon;
    std::int32_t currWeapon = 0;

private:
    void ApplyStance() const;
};

// One page's preview model under its anchor (the home's `PlayerPos`, the armory's
// stand, the profile's): LoadPlayerAtHome replaces the model unless the id is shown.
class CharacterPreview {
public:
    // Returns true when a new model was put up (the armory's change effect follows it).
    bool LoadPlayerAtHome(Engine& engine, Transform* anchor, std::int32_t id);
    PlayerAtHome* player() const { return playerAtHome.Get(); }
    std::int32_t currCharacterId = 0;

private:
    ObjectRef<GameObject> model;
    ObjectRef<PlayerAtHome> playerAtHome;
};

}  // namespace sf
