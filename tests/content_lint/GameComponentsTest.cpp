// The templates the match and the missions instantiate carry their game
// components, built by path through the real loader with the game's component
// types, and every reference those components hold points at the object the
// template means (the player's camera and weapon holder, a remote body's head
// and hand, a gun's muzzle and flash).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include "LoadedTemplate.h"
#include "combat/BulletBehaviour.h"
#include "combat/ExplosionForce.h"
#include "combat/FPSPlayerController.h"
#include "combat/FPSPlayerOfflineController.h"
#include "combat/FirearmBehaviour.h"
#include "combat/GrenadeController.h"
#include "combat/GrenadeWeaponController.h"
#include "combat/MeleeAttack.h"
#include "combat/MeleeController.h"
#include "combat/TPSGrenadeController.h"
#include "combat/TPSPlayerController.h"
#include "combat/TPSWeaponBehaviour.h"
#include "offline/EnemyAttack.h"
#include "offline/SteerPathFollowCompac.h"
#include "offline/ZombieController.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/CharacterController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace sf::test {
namespace {

// A null reference gives "(none)" instead of a crash, so a missing link shows up as a failed name
// comparison that prints what was expected next to "(none)". The overloads below do the same for
// objects and components, which lets the checks pass a camera pivot, a mesh object or a collider
// in the same way.
std::string NameOf(const Transform* transform) {
    return transform ? transform->gameObject().name() : "(none)";
}
std::string NameOf(const GameObject* object) { return object ? object->name() : "(none)"; }
// Takes the base class, so labels, images and colliders all land here and are judged by the name
// of the object that holds them, not by their own contents.
std::string NameOf(const Component* component) {
    return component ? component->gameObject().name() : "(none)";
}

// Both first-person players: capsule walker, camera pivot, weapon holder, footsteps.
template <class Player>
void ExpectFirstPersonBody(const char* path, const char* rootName) {
    // Adds the template path to each failure below, since the same checks run for several
    // templates and the line alone would not tell which one broke.
    SCOPED_TRACE(path);
    // The constructor builds the template and steps one frame, so the references read below are
    // those the components hold after waking.
    LoadedTemplate loaded(path);
    ASSERT_NE(loaded.root(), nullptr);
    // The component is looked up on the root alone, so a controller placed on a child object would
    // not satisfy the check.
    auto* player = loaded.root()->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(loaded.root()->name(), rootName);
    EXPECT_EQ(player->rigi, loaded.root()->GetComponent<CharacterController>());
    // The comparison above also holds when both sides are null, so this line is what proves that
    // the walker exists.
    EXPECT_NE(player->rigi, nullptr);
    EXPECT_EQ(NameOf(player->playerCamera), "CameraPos");
    EXPECT_EQ(NameOf(player->WeaponOrder), "WeaponOrder");
    // Compares the transforms themselves, not their names: the holder must be a direct child of
    // this very camera pivot, so that a held weapon follows the view.
    EXPECT_EQ(player->WeaponOrder->parent(), player->playerCamera);
    // Stops the helper here on null because the next line reads the clip through this pointer.
    ASSERT_NE(player->footStepAudio, nullptr);
    EXPECT_EQ(player->footStepAudio->clip.name, "Footstep_Ground");
}

TEST(GameComponents, FirstPersonPlayersCarryTheirControllerWithCameraHolderAndWalker) {
    // An ASSERT inside the helper returns from the helper alone, so the offline player is still
    // checked when the online one fails.
    ExpectFirstPersonBody<FPSPlayerController>("Prefabs/Player/FPSPlayer", "FPSPlayer");
    ExpectFirstPersonBody<FPSPlayerOfflineController>("Prefabs/Player/FPSPlayerOffline", "FPSPlayerOffline");
    // The helper's template died with its scope, so the online player is built again for the one
    // check that the shared helper leaves out: the room transform view, asked here of the online
    // controller.
    LoadedTemplate online("Prefabs/Player/FPSPlayer");
    ASSERT_NE(online.root(), nullptr);
    const auto* player = online.root()->GetComponent<FPSPlayerController>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_TransformView, online.root()->GetComponent<RoomTransformView>());
    EXPECT_NE(player->m_TransformView, nullptr);
}

TEST(GameComponents, RemoteBodiesOfBothTeamsHoldTheirPartsFromModelAndRig) {
    for (const char* path : {"Prefabs/Characters/tps_3101", "Prefabs/Characters/tps_3201",
                             "Prefabs/Characters/tps_3110", "Prefabs/Characters/tps_3210"}) {
        SCOPED_TRACE(path);
        LoadedTemplate loaded(path);
        // This ASSERT sits in the test body, so a failure ends the whole test and the remaining
        // characters of the list are not checked in that run.
        ASSERT_NE(loaded.root(), nullptr);
        const auto* body = loaded.root()->GetComponent<TPSPlayerController>();
        ASSERT_NE(body, nullptr);
        // The expected id is the last four characters of the path: "Prefabs/Characters/tps_3101"
        // gives "3101", which must equal characterId written as text. A new path in the list
        // therefore has to end in a four-digit id.
        EXPECT_EQ(std::to_string(body->characterId), std::string(path).substr(std::string(path).size() - 4));
        EXPECT_EQ(body->animator, loaded.root()->GetComponent<Animator>());
        EXPECT_EQ(NameOf(body->bodyCollider), "EnemyBody");
        EXPECT_EQ(NameOf(body->headCollider), "EnemyHead");
        // The name alone does not prove the placement. The head collider must also hang somewhere
        // under the rig's "Head" object, at any depth, so that it moves with the animated head.
        EXPECT_TRUE(IsBelow(body->headCollider->gameObject(), "Head"));
        EXPECT_EQ(NameOf(body->namePlate), "NamePlate");
        EXPECT_EQ(NameOf(body->nameText), "txtName");
        EXPECT_EQ(NameOf(body->hpBar), "imgHpBar");
        EXPECT_EQ(NameOf(body->WeaponPos), "WeaponPos");
        // The same test of placement for the weapon point: it has to sit under "Hand.R", or the
        // remote weapon would not follow the hand.
        EXPECT_TRUE(IsBelow(body->WeaponPos->gameObject(), "Hand.R"));
        EXPECT_EQ(NameOf(body->grenadeMesh), "GrenadeMesh");
        EXPECT_EQ(NameOf(body->RespawnEffect), "RespawnEffect");
        ASSERT_NE(body->footStepAudio, nullptr);
        EXPECT_EQ(body->footStepAudio->clip.name, "Footstep_Ground");
        EXPECT_EQ(body->m_TransformView, loaded.root()->GetComponent<RoomTransformView>());
    }
}

// A first-person firearm: the class of its view, its id and kind, its points and sounds.
template <class Firearm>
void ExpectFirearm(const std::string& path, std::int32_t id, std::int32_t kind, const char* reloadClip) {
    // The path is a std::string here because the callers build each template from one; the trace
    // names the weapon in every failure of this helper.
    SCOPED_TRACE(path);
    LoadedTemplate loaded(path);
    ASSERT_NE(loaded.root(), nullptr);
    const auto* gun = loaded.root()->GetComponent<Firearm>();
    ASSERT_NE(gun, nullptr);
    // Counts by the shared base class over the whole tree, so a second weapon of another class, on
    // the root or on a child, raises the count to two and fails.
    EXPECT_EQ(loaded.root()->GetComponentsInChildren<WeaponBehaviour>(true).size(), 1u) << "one weapon only";
    EXPECT_EQ(gun->weaponId, id);
    EXPECT_EQ(gun->weaponType, kind);
    // LoadedTemplate publishes the combat profile over the shipped catalogue only while its
    // constructor runs, and has already cleared it by this point.
    EXPECT_TRUE(gun->HasStats()) << "its id is a catalogue record";
    EXPECT_EQ(gun->ani, loaded.root()->GetComponent<Animation>());
    EXPECT_NE(gun->ani, nullptr);
    EXPECT_EQ(NameOf(gun->weaponModel), "Body");
    EXPECT_EQ(NameOf(gun->firePos), "Muzzle");
    EXPECT_EQ(NameOf(gun->effect), "MuzzleFlash");
    EXPECT_EQ(NameOf(gun->ShellPos), "ShellPos");
    EXPECT_EQ(gun->soundEffect, loaded.root()->GetComponent<AudioSource>());
    ASSERT_NE(gun->soundEffect, nullptr);
    // The shot sound has no parameter of its own: the gun's clip must simply match the one on its
    // audio source. The reload clip differs by kind and is passed in.
    EXPECT_EQ(gun->fireEffect.name, gun->soundEffect->clip.name);
    EXPECT_EQ(gun->reloadEffect.name, reloadClip);
    EXPECT_EQ(gun->emptyBulletEffect.name, "Empty_Click");
}

// What every first-person melee weapon and grenade shares with the guns: one
// weapon of its view with its id, catalogue stats (no magazine, no fire rate),
// animation and sound.
template <class Weapon>
const Weapon* ExpectPlainWeapon(const LoadedTemplate& loaded, std::int32_t id, std::int32_t kind) {
    const auto* weapon = loaded.root()->GetComponent<Weapon>();
    // GoogleTest's ASSERT macros need a void function and this one returns a pointer, so a missing
    // weapon is recorded with EXPECT and reported as null. Callers must check the result before
    // they use it.
    EXPECT_NE(weapon, nullptr);
    if (!weapon) return nullptr;
    EXPECT_EQ(loaded.root()->GetComponentsInChildren<WeaponBehaviour>(true).size(), 1u) << "one weapon only";
    EXPECT_EQ(weapon->weaponId, id);
    EXPECT_EQ(weapon->weaponType, kind);
    EXPECT_TRUE(weapon->HasStats()) << "its id is a catalogue record";
    // Fails on infinity and on NaN, which a rate derived by dividing by a zero record value would
    // give.
    EXPECT_TRUE(std::isfinite(weapon->fireRate));
    EXPECT_EQ(weapon->ani, loaded.root()->GetComponent<Animation>());
    EXPECT_NE(weapon->ani, nullptr);
    EXPECT_EQ(NameOf(weapon->weaponModel), "Body");
    EXPECT_EQ(weapon->soundEffect, loaded.root()->GetComponent<AudioSource>());
    // EXPECT does not stop the function, so the pointer is tested again before its clip is read.
    if (weapon->soundEffect) {
        EXPECT_EQ(weapon->fireEffect.name, weapon->soundEffect->clip.name);
    }
    return weapon;
}

// A melee weapon holds the detector of its own view on the trigger box in
// front of the hand, switched off until a swing, armed with the weapon's damage.
template <class Melee, class Detector>
void ExpectMelee(const std::string& path, std::int32_t id) {
    SCOPED_TRACE(path);
    LoadedTemplate loaded(path);
    ASSERT_NE(loaded.root(), nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(loaded.errors().empty()) << loaded.errors().front();
    // The last argument is the weaponType the template must carry, 3 for each melee weapon tested
    // here.
    const auto* melee = ExpectPlainWeapon<Melee>(loaded, id, 3);
    ASSERT_NE(melee, nullptr);
    ASSERT_NE(melee->scripMeleeAttack, nullptr);
    // typeid on the dereferenced pointer gives the class of the real object and demands an exact
    // match. A cast would also accept a class derived from Detector, and so could miss a detector
    // of the wrong view.
    EXPECT_TRUE(typeid(*melee->scripMeleeAttack) == typeid(Detector)) << "the detector of its view";
    GameObject& box = melee->scripMeleeAttack->gameObject();
    EXPECT_EQ(box.name(), "MeleeAttack");
    // A box left active in the template could register contacts before the first swing, so its own
    // active flag must start false.
    EXPECT_FALSE(box.activeSelf()) << "off until a swing";
    const auto* collider = box.GetComponent<Collider>();
    ASSERT_NE(collider, nullptr);
    // As a trigger the box reports overlaps without blocking bodies, so it can sit in front of the
    // hand while the player walks.
    EXPECT_TRUE(collider->isTrigger());
    EXPECT_EQ(NameOf(melee->scripMeleeAttack->effBloodPos), "effBloodPos");
    // Both sides are read after waking, so this shows that the weapon's damage has reached the
    // detector. The next line rules out a match of zero with zero.
    EXPECT_EQ(melee->scripMeleeAttack->Damage(), melee->damage);
    EXPECT_GT(melee->damage, 0);
}

// A grenade weapon throws its view's grenade from the point in front of the
// hand and shows the grenade it holds.
template <class Weapon>
void ExpectGrenadeWeapon(const std::string& path, std::int32_t id, const char* grenadeTemplate) {
    SCOPED_TRACE(path);
    LoadedTemplate loaded(path);
    ASSERT_NE(loaded.root(), nullptr);
    EXPECT_TRUE(loaded.errors().empty()) << loaded.errors().front();
    // Grenade weapons must carry weaponType 0, the kind passed here.
    const auto* weapon = ExpectPlainWeapon<Weapon>(loaded, id, 0);
    ASSERT_NE(weapon, nullptr);
    // Compares the path text only and does not load it. The thrown templates are built and checked
    // by their own test further down.
    EXPECT_EQ(weapon->grenadeTemplate, grenadeTemplate);
    EXPECT_EQ(NameOf(weapon->throwPos), "ThrowPos");
    EXPECT_EQ(NameOf(weapon->meshGrenade), "Body");
    EXPECT_GT(weapon->damage, 0);
}

TEST(GameComponents, FirstPersonWeaponsOfEachClassCarryTheirControllerForTheirView) {
    // Each row pairs the view's class with the id at the end of the path. Paths with "offline"
    // expect the offline classes, the others the online ones, so a template given the controller
    // of the wrong view fails at the GetComponent check.
    ExpectFirearm<GunController>("Weapons/weapon_1101", 1101, WeaponBehaviour::kRifle, "Reload_Rifle");
    ExpectFirearm<GunController>("Weapons/weapon_1201", 1201, WeaponBehaviour::kShortGun, "Reload_Shotgun");
    ExpectFirearm<SniperController>("Weapons/weapon_1401", 1401, WeaponBehaviour::kSniper, "Reload_Sniper");
    ExpectFirearm<GunOfflineController>("Weapons/weapon_offline_1110", 1110, WeaponBehaviour::kRifle,
                                        "Reload_Rifle");
    ExpectFirearm<GunOfflineController>("Weapons/weapon_offline_1206", 1206, WeaponBehaviour::kShortGun,
                                        "Reload_Shotgun");
    ExpectFirearm<SniperOfflineController>("Weapons/weapon_offline_1405", 1405, WeaponBehaviour::kSniper,
                                           "Reload_Sniper");
    // The detector class is paired with the weapon class: MeleeAttack for the online view,
    // MeleeAttackOffline for the offline one below.
    ExpectMelee<MeleeController, MeleeAttack>("Weapons/weapon_1301", 1301);
    ExpectMelee<MeleeController, MeleeAttack>("Weapons/weapon_1306", 1306);
    ExpectMelee<MeleeOfflineController, MeleeAttackOffline>("Weapons/weapon_offline_1304", 1304);
    // The grenade path follows the weapon's id and view: weapon_2101 throws grenade_2101, while
    // weapon_offline_2104 throws grenade_offline_2104.
    ExpectGrenadeWeapon<GrenadeWeaponController>("Weapons/weapon_2101", 2101, "Weapons/Thrown/grenade_2101");
    ExpectGrenadeWeapon<GrenadeWeaponOfflineController>("Weapons/weapon_offline_2104", 2104,
                                                         "Weapons/Thrown/grenade_offline_2104");
}

// The grenade a first-person weapon throws: its view's class, its model, its
// sound and the explosion it leaves, which pushes what lies around it.
template <class Grenade>
void ExpectThrownGrenade(const std::string& path, float range) {
    SCOPED_TRACE(path);
    LoadedTemplate loaded(path);
    ASSERT_NE(loaded.root(), nullptr);
    const auto* grenade = loaded.root()->GetComponent<Grenade>();
    ASSERT_NE(grenade, nullptr);
    // Counted as GrenadeController for both views, so an extra fuse on a child fails whichever
    // class the root carries.
    EXPECT_EQ(loaded.root()->GetComponentsInChildren<GrenadeController>(true).size(), 1u) << "one fuse only";
    EXPECT_EQ(NameOf(grenade->model), "Body");
    EXPECT_EQ(grenade->soundEffect, loaded.root()->GetComponent<AudioSource>());
    EXPECT_NE(grenade->soundEffect, nullptr);
    EXPECT_FLOAT_EQ(grenade->range, range);
    // The path is the link to the explosion: the grenade holds only this text, and the test below
    // loads the same template to check its push.
    EXPECT_EQ(grenade->expEffectTemplate, "Effects/Explosion");
}

TEST(GameComponents, ThrownGrenadesOfBothViewsExplodeIntoAnExplosionThatPushes) {
    // The second argument is the blast range expected in the template: 7 for 2101 and 2104, 5 for
    // the offline 2102.
    ExpectThrownGrenade<GrenadeController>("Weapons/Thrown/grenade_2101", 7);
    ExpectThrownGrenade<GrenadeController>("Weapons/Thrown/grenade_2104", 7);
    ExpectThrownGrenade<GrenadeOfflineController>("Weapons/Thrown/grenade_offline_2102", 5);
    LoadedTemplate explosion("Effects/Explosion");
    ASSERT_NE(explosion.root(), nullptr);
    EXPECT_TRUE(explosion.errors().empty()) << explosion.errors().front();
    const auto* push = explosion.root()->GetComponent<ExplosionForce>();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->myaudio, explosion.root()->GetComponent<AudioSource>());
    // A zero radius or zero power would leave an explosion that shows but moves nothing.
    EXPECT_GT(push->radius, 0);
    EXPECT_GT(push->power, 0);
}

TEST(GameComponents, RemoteWeaponsAndTheRemoteGrenadeCarryTheirVisualControllers) {
    for (const char* path :
         {"TPSWeapons/weapon_tps_1101", "TPSWeapons/weapon_tps_1206", "TPSWeapons/weapon_tps_1401"}) {
        SCOPED_TRACE(path);
        LoadedTemplate loaded(path);
        ASSERT_NE(loaded.root(), nullptr);
        const auto* gun = loaded.root()->GetComponent<TPSGunController>();
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(NameOf(gun->firePos), "Muzzle");
        EXPECT_EQ(gun->audi, loaded.root()->GetComponent<AudioSource>());
    }
    {
        // The braces end this template's life, engine included, before the next one is built.
        LoadedTemplate loaded("TPSWeapons/weapon_tps_1303");
        ASSERT_NE(loaded.root(), nullptr);
        const auto* melee = loaded.root()->GetComponent<TPSMeleeController>();
        ASSERT_NE(melee, nullptr);
        ASSERT_NE(melee->audi, nullptr);
        EXPECT_EQ(melee->audi->clip.name, "Melee_Swing");
    }
    {
        LoadedTemplate loaded("TPSWeapons/weapon_tps_2102");
        ASSERT_NE(loaded.root(), nullptr);
        // Asks for exactly one remote weapon by the base class, without naming which class the
        // held grenade uses.
        EXPECT_EQ(loaded.root()->GetComponentsInChildren<TPSWeaponBehaviour>(true).size(), 1u);
    }
    LoadedTemplate grenade("TPSWeapons/grenade_tps");
    ASSERT_NE(grenade.root(), nullptr);
    const auto* thrown = grenade.root()->GetComponent<TPSGrenadeController>();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(NameOf(thrown->model), "Body");
    EXPECT_EQ(thrown->expEffectTemplate, "Effects/Explosion");
    EXPECT_EQ(thrown->soundEffect, grenade.root()->GetComponent<AudioSource>());
}

TEST(GameComponents, BulletsCarryTheControllerOfWhoseShotTheyShow) {
    // Both templates stay alive together, each in an engine of its own, so neither can satisfy the
    // other's check.
    LoadedTemplate own("Effects/OwnShotBullet");
    ASSERT_NE(own.root(), nullptr);
    EXPECT_NE(own.root()->GetComponent<BulletController>(), nullptr);
    LoadedTemplate other("Effects/OtherShotBullet");
    ASSERT_NE(other.root(), nullptr);
    EXPECT_NE(other.root()->GetComponent<TPSBulletController>(), nullptr);
}

TEST(GameComponents, ZombiesCarryTheirControllerSteeringAndBothAttackingHands) {
    for (const char* path : {"Characters/Zombies/zombie_0001", "Characters/Zombies/zombie_0004"}) {
        SCOPED_TRACE(path);
        LoadedTemplate loaded(path);
        ASSERT_NE(loaded.root(), nullptr);
        EXPECT_NE(loaded.root()->GetComponent<ZombieController>(), nullptr);
        EXPECT_NE(loaded.root()->GetComponent<SteerPathFollowCompac>(), nullptr);
        // The hand names come from the controller's own constants, so renaming a hand there
        // without renaming it in the model fails here.
        for (const char* hand : {ZombieController::kLeftHandName, ZombieController::kRightHandName}) {
            const auto found = loaded.Named(hand);
            // Exactly one match is required: none means the model lacks the hand, and two would
            // make a lookup by name ambiguous. It also guards found[0] below.
            ASSERT_EQ(found.size(), 1u) << hand;
            EXPECT_NE(found[0]->GetComponent<EnemyAttack>(), nullptr) << hand;
        }
    }
}

}  // namespace
}  // namespace sf::test
