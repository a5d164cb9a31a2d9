/*
 * Builds the rig in which a test spawns a player body and steps it on a fixed frame length. The
 * constructor fills the catalogue and registers a weapon template for each id under both an online
 * and an offline path. A spawn function then assembles body, camera and weapon holder, wires the
 * player component to them and steps one frame. The templates and the HP bar come first, so they
 * exist before a player does, and players spawned in one scene share that bar.
 */
#include "PlayerScene.h"

#include <cstdio>

#include "combat/CombatRandom.h"
#include "combat/FPSPlayerController.h"
#include "combat/FPSPlayerOfflineController.h"
#include "combat/FirearmBehaviour.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/CharacterController.h"
#include "platform/ui/Image.h"

namespace sf::test {
namespace {

// The reserve goes into Capacity and the magazine into BulletNumber: Record(1201, 8, 24) gives
// BulletNumber 8 and Capacity 24. The other stats are the same for each id.
Item Record(std::int32_t id, std::int32_t magazine, std::int32_t reserve) {
    Item item;
    item.Id = id;
    item.Level = 1;
    item.Damage = 20;
    item.Accuracy = 100;
    item.FireRate = 300;
    item.Capacity = reserve;
    item.BulletNumber = magazine;
    return item;
}

// The id and extra arguments are captured by value because the returned callable runs after this
// call has ended. Each run creates a new object, so two players never share a weapon instance.
template <class Weapon, class... Args>
ObjectTemplate WeaponTemplate(std::int32_t id, Args... args) {
    return [id, args...](Engine& engine) {
        GameObject& weapon = engine.CreateGameObject("Weapon" + std::to_string(id));
        weapon.AddComponent<Weapon>(id, args...);
        return &weapon;
    };
}

// Pads the id to four digits, so 1101 gives "Weapons/weapon_1101" and 7 would end in "0007". The
// buffer holds seven characters; snprintf cuts a longer number short.
std::string Path(const char* prefix, std::int32_t id) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(id));
    return prefix + std::string(digits);
}

}  // namespace

// Answers false while no catalogue is set.
bool PlayerProfile::CheckItemExistedInDb(std::int32_t itemId) const {
    return catalogue && catalogue->CheckItemExistedInDb(itemId);
}

PlayerScene::PlayerScene() {
    // Restarts the shared generator from a fixed seed, so draws do not depend on which tests ran
    // earlier in the process.
    CombatRandom::Shared().Seed(99);
    profile.catalogue = &catalogue;
    for (const std::int32_t id : {1101, 1102}) catalogue.Add(Record(id, kRifleMagazine, kRifleReserve));
    for (const std::int32_t id : {1201, 1202}) catalogue.Add(Record(id, 8, 24));
    catalogue.Add(Record(1301, 1, 1));
    catalogue.Add(Record(1401, 5, 15));
    catalogue.Add(Record(2101, 1, 1));
    ObjectTemplates& templates = engine.templates();
    for (const std::int32_t id : {1101, 1102}) {
        templates.Register(Path("Weapons/weapon_", id),
                           WeaponTemplate<GunController>(id, WeaponBehaviour::kRifle));
        templates.Register(Path("Weapons/weapon_offline_", id),
                           WeaponTemplate<GunOfflineController>(id, WeaponBehaviour::kRifle));
    }
    for (const std::int32_t id : {1201, 1202}) {
        templates.Register(Path("Weapons/weapon_", id),
                           WeaponTemplate<GunController>(id, WeaponBehaviour::kShortGun));
        templates.Register(Path("Weapons/weapon_offline_", id),
                           WeaponTemplate<GunOfflineController>(id, WeaponBehaviour::kShortGun));
    }
    templates.Register(Path("Weapons/weapon_", 1401), WeaponTemplate<SniperController>(1401));
    templates.Register(Path("Weapons/weapon_offline_", 1401), WeaponTemplate<SniperOfflineController>(1401));
    // One counting class serves both paths. The types 3 and 0 match the slots that hold 1301 and
    // 2101 in PlayerProfile::equipped.
    for (const char* prefix : {"Weapons/weapon_", "Weapons/weapon_offline_"}) {
        templates.Register(Path(prefix, 1301), WeaponTemplate<CountingWeapon>(1301, 3));
        templates.Register(Path(prefix, 2101), WeaponTemplate<CountingWeapon>(2101, 0));
    }
    hpBar = engine.CreateGameObject("HpBar").AddComponent<Image>();
}

PlayerScene::~PlayerScene() = default;

// The child names matter: AddPlayer looks them up as "Camera" and "Camera/WeaponOrder", so a
// rename here must be made there too.
GameObject& PlayerScene::MakeBody(const std::string& name, Vector3 foot) {
    GameObject& body = engine.CreateGameObject(name);
    body.SetTag("Player");
    body.transform().SetPosition(foot);
    body.AddComponent<CharacterController>();
    body.AddComponent<AudioSource>()->clip = {"Footsteps", 0};
    GameObject& camera = engine.CreateGameObject("Camera");
    camera.transform().SetParent(&body.transform(), false);
    camera.transform().SetLocalPosition({0, 1.545f, 0});
    GameObject& holder = engine.CreateGameObject("WeaponOrder");
    holder.transform().SetParent(&camera.transform(), false);
    return body;
}

template <class Player>
Player* PlayerScene::AddPlayer(const std::string& name, Vector3 foot) {
    GameObject& body = MakeBody(name, foot);
    auto* player = body.AddComponent<Player>();
    player->playerCamera = body.transform().Find("Camera");
    player->WeaponOrder = body.transform().Find("Camera/WeaponOrder");
    player->footStepAudio = body.GetComponent<AudioSource>();
    player->hpBar = hpBar;
    player->input = &input;
    player->SetHpMax(100);
    return player;
}

FPSPlayerController& PlayerScene::SpawnOnline(Vector3 foot, std::int32_t playerId) {
    auto* player = AddPlayer<FPSPlayerController>("FPSPlayer", foot);
    // Ownership and id are both set before the first frame, so that frame already runs with them
    // in place.
    network.SetMine(playerId, true);
    player->SetPlayerId(playerId);
    engine.StepFrame(kFrame);
    return *player;
}

FPSPlayerOfflineController& PlayerScene::SpawnOffline(Vector3 foot) {
    auto* player = AddPlayer<FPSPlayerOfflineController>("FPSPlayerOffline", foot);
    engine.StepFrame(kFrame);
    return *player;
}

}  // namespace sf::test
