/*
 * Puts a character model under a page's anchor and a weapon model in its hand. CharacterPreview
 * swaps the character and makes sure that the model carries a PlayerAtHome, which takes the user's
 * rifle in Awake and hangs its model on the hand anchor. The stance sent to the animator follows
 * the weapon id and is sent after each weapon change and on each enable.
 */
#include "home/PlayerAtHome.h"

#include <cstdio>

#include "platform/animation/Animator.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// Pads to at least four digits and never cuts: 7 gives "0007", 12345 stays whole. Sixteen
// characters hold any 32-bit number with its sign.
std::string WithId(const char* prefix, std::int32_t id) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(id));
    return std::string(prefix) + digits;
}

// Searches depth first, testing a child before its own children; the first match wins and the root
// itself is not tested.
Transform* FindDescendant(Transform& root, std::string_view name) {
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        Transform* child = root.GetChild(i);
        if (child->gameObject().name() == name) return child;
        if (Transform* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

std::string CharacterModelPath(std::int32_t characterId) { return WithId("ProfilePlayer_", characterId); }
std::string HomeWeaponModelPath(std::int32_t weaponId) { return WithId("WeaponsHome/weapon_tps_", weaponId); }
std::string DetailWeaponModelPath(std::int32_t weaponId) {
    return WithId("DetailWeapon/weapon_tps_", weaponId);
}

int WeaponTypeOf(std::int32_t weaponId) {
    // Only the last three digits count: 2150 gives 150 and so stance 1.
    const std::int32_t kind = weaponId % 1000;
    if (kind < 100) return 0;
    if (kind < 200) return 1;
    if (kind < 300) return 2;
    if (kind < 400) return 3;
    return 1;
}

void PlayerAtHome::Awake() {
    if (WeaponPos == nullptr) WeaponPos = FindDescendant(transform(), "WeaponPos");
    if (WeaponPos == nullptr) WeaponPos = &transform();
    ReplaceWeapon(GameMaster::ItemIdRifleInUser());
}

// Needed because ReplaceWeapon returns early for a weapon already held and would not send the
// stance again.
void PlayerAtHome::OnEnable() { ApplyStance(); }

void PlayerAtHome::ReplaceWeapon(std::int32_t id) {
    if (id == currWeapon) return;
    if (GameObject* held = Weapon.Get()) Destroy(*held);
    Weapon = {};
    // Recorded even if no model can be made, so the same id is not tried again and the stance
    // still follows it.
    currWeapon = id;
    // Covers a call that comes before Awake has looked for the anchor.
    if (WeaponPos == nullptr) WeaponPos = &transform();
    if (GameObject* model =
            engine().Instantiate(HomeWeaponModelPath(id), Vector3{}, Quaternion::Identity(), WeaponPos)) {
        model->transform().SetLocalPosition(Vector3{});
        model->transform().SetLocalRotation(Quaternion::Identity());
        Weapon = model->ref();
    }
    ApplyStance();
}

void PlayerAtHome::ApplyStance() const {
    const int stance = WeaponTypeOf(currWeapon);
    if (stance == 0) return;
    if (auto* animator = GetComponentInChildren<Animator>(true)) animator->SetInteger("WeaponType", stance);
}

bool CharacterPreview::LoadPlayerAtHome(Engine& engine, Transform* anchor, std::int32_t id) {
    if (id == currCharacterId) return false;
    // Read before the refs are cleared: when no new model can be made, the result tells whether an
    // old one was taken away.
    const bool isReplacing = model.Get() != nullptr;
    if (GameObject* old = model.Get()) engine.Destroy(*old);
    model = {};
    playerAtHome = {};
    // Keeps the requested id even when the fallback is shown, so asking for it again does not
    // rebuild the model.
    currCharacterId = id;
    std::string path = CharacterModelPath(id);
    if (!engine.templates().Find(path)) {
        LogWarning("No character model " + path + "; showing " +
                   CharacterModelPath(PlayerAtHome::kFallbackCharacterId));
        path = CharacterModelPath(PlayerAtHome::kFallbackCharacterId);
    }
    GameObject* created = engine.Instantiate(path, Vector3{}, Quaternion::Identity(), anchor);
    if (created == nullptr) return isReplacing;
    created->transform().SetLocalPosition(Vector3{});
    created->transform().SetLocalRotation(Quaternion::Identity());
    model = created->ref();
    PlayerAtHome* player = created->GetComponent<PlayerAtHome>();
    if (player == nullptr) player = created->AddComponent<PlayerAtHome>();
    playerAtHome = player->ref().Cast<PlayerAtHome>();
    return true;
}

}  // namespace sf
