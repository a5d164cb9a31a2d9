// Component-valued references point at the named object's component of that
// type (empty when it has none); clips are sound names as the audio index has them.
#include "combat/CombatComponentTypes.h"

#include <string>

#include "combat/BulletBehaviour.h"
#include "combat/FPSPlayerController.h"
#include "combat/FPSPlayerOfflineController.h"
#include "combat/FirearmBehaviour.h"
#include "combat/TPSGrenadeController.h"
#include "combat/TPSPlayerController.h"
#include "combat/TPSWeaponBehaviour.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/CharacterController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace sf {
namespace {

// A null object and an object without the wanted component both give null, so the setters below
// assign the result without checking it. The pointer is not an owning one: the object named in the
// file keeps its component.
template <class Wanted>
Wanted* ComponentOn(GameObject* object) {
    return object ? object->GetComponent<Wanted>() : nullptr;
}

// There is no lookup that can fail here, so only a null object gives null.
Transform* TransformOf(GameObject* object) { return object ? &object->transform() : nullptr; }

// The first-person fields both players share (members of FirstPersonPlayer,
// which the member-pointer form of the builder does not reach).
template <class Player>
void RegisterFirstPersonFields(ComponentTypeBuilder<Player>& type) {
    // The same chain is compiled once for each player class, so a field added here must exist in
    // both. playerCamera and WeaponOrder accept any object, because only the transform is kept.
    // The other three need the matching component on the named object, otherwise the field becomes
    // null.
    type.Reference("playerCamera",
                   [](Player& player, GameObject* object) { player.playerCamera = TransformOf(object); })
        .Reference("WeaponOrder",
                   [](Player& player, GameObject* object) { player.WeaponOrder = TransformOf(object); })
        .Reference("rigi", [](Player& player,
                              GameObject* object) { player.rigi = ComponentOn<CharacterController>(object); })
        .Reference("footStepAudio",
                   [](Player& player, GameObject* object) {
                       player.footStepAudio = ComponentOn<AudioSource>(object);
                   })
        .Reference("hpBar",
                   [](Player& player, GameObject* object) { player.hpBar = ComponentOn<Image>(object); });
}

// The fields of every hand-held weapon; the weapon's id and kind must be set
// in the file, since its catalogue stats are read when it wakes.
template <class Weapon>
ComponentTypeBuilder<Weapon>& RegisterWeaponFields(ComponentTypeBuilder<Weapon>& type) {
    // This list is also compiled for the plain WeaponBehaviour, so only fields that class has can
    // be added here; a field of firearms alone belongs in RegisterFirearm.
    type.Int("weaponId", [](Weapon& weapon, std::int32_t id) { weapon.weaponId = id; })
        .Int("weaponType", [](Weapon& weapon, std::int32_t kind) { weapon.weaponType = kind; })
        .Float("aniFireSpeed", [](Weapon& weapon, float speed) { weapon.aniFireSpeed = speed; })
        .String("fireEffect",
                [](Weapon& weapon, const std::string& clip) {
                    // The file supplies only the sound name; the second value of the clip is fixed
                    // at 0 for every clip set in this way.
                    weapon.fireEffect = AudioClip{clip, 0};
                })
        .Reference("ani",
                   [](Weapon& weapon, GameObject* object) { weapon.ani = ComponentOn<Animation>(object); })
        .Reference("weaponModel",
                   [](Weapon& weapon, GameObject* object) { weapon.weaponModel = TransformOf(object); })
        .Reference("firePos",
                   [](Weapon& weapon, GameObject* object) { weapon.firePos = TransformOf(object); })
        .Reference("soundEffect", [](Weapon& weapon, GameObject* object) {
            weapon.soundEffect = ComponentOn<AudioSource>(object);
        });
    // Returning the same builder lets RegisterFirearm continue the chain with its own fields.
    return type;
}

// Registers one firearm class under the given name, with the common weapon fields first and the
// firearm fields after them. The name is passed apart from the class, so the compiler does not
// notice when the two disagree.
template <class Firearm>
void RegisterFirearm(ComponentRegistry& registry, const std::string& name) {
    // The builder gets a name so that it can be passed by non-const reference to
    // RegisterWeaponFields.
    auto type = registry.Register<Firearm>(name);
    // effect and lightEffect keep the whole object, while ShellPos keeps just the transform of the
    // object named. The three clips are built from names in the same way as fireEffect.
    RegisterWeaponFields(type)
        .String("soundReady",
                [](Firearm& gun, const std::string& clip) {
                    gun.soundReady = AudioClip{clip, 0};
                })
        .String("reloadEffect",
                [](Firearm& gun, const std::string& clip) {
                    gun.reloadEffect = AudioClip{clip, 0};
                })
        .String("emptyBulletEffect",
                [](Firearm& gun, const std::string& clip) {
                    gun.emptyBulletEffect = AudioClip{clip, 0};
                })
        .Float("timeToReloadBullet", [](Firearm& gun, float seconds) { gun.timeToReloadBullet = seconds; })
        .Reference("effect", [](Firearm& gun, GameObject* object) { gun.effect = object; })
        .Reference("lightEffect", [](Firearm& gun, GameObject* object) { gun.lightEffect = object; })
        .Reference("ShellPos", [](Firearm& gun, GameObject* object) { gun.ShellPos = TransformOf(object); });
}

// Registers the two first-person players, the remote body and the transform view. The first-person
// pair shares one field list, so a change there reaches online and offline play together.
void RegisterPlayers(ComponentRegistry& registry) {
    auto online = registry.Register<FPSPlayerController>("FPSPlayerController");
    RegisterFirstPersonFields(online);
    // This reference may be left out when the view sits on the player's own object:
    // FPSPlayerController::Start looks there if the field is still null. It is needed when the
    // view is on another object.
    online.Reference("m_TransformView", [](FPSPlayerController& player, GameObject* object) {
        player.m_TransformView = ComponentOn<RoomTransformView>(object);
    });
    auto offline = registry.Register<FPSPlayerOfflineController>("FPSPlayerOfflineController");
    // The offline player takes the shared fields and nothing more; it has no transform view to
    // set.
    RegisterFirstPersonFields(offline);

    // A member pointer is enough where the builder can store the value as it comes. A lambda
    // stands where the object named in the file must first be turned into one of its components,
    // as for hpBar or animator.
    registry.Register<TPSPlayerController>("TPSPlayerController")
        .Int("characterId", &TPSPlayerController::characterId)
        .ResourcePath("grenadeTemplate", &TPSPlayerController::grenadeTemplate)
        .Reference("hpBar", [](TPSPlayerController& body,
                               GameObject* object) { body.hpBar = ComponentOn<Image>(object); })
        .Reference("namePlate", &TPSPlayerController::namePlate)
        .Reference("nameText", [](TPSPlayerController& body,
                                  GameObject* object) { body.nameText = ComponentOn<Label>(object); })
        .Reference("footStepAudio",
                   [](TPSPlayerController& body, GameObject* object) {
                       body.footStepAudio = ComponentOn<AudioSource>(object);
                   })
        .Reference("animator", [](TPSPlayerController& body,
                                  GameObject* object) { body.animator = ComponentOn<Animator>(object); })
        .Reference("headCollider",
                   [](TPSPlayerController& body, GameObject* object) {
                       // The head and the body collider should sit on separate objects. The lookup
                       // asks for a Collider by type alone, so it cannot tell two colliders on one
                       // object apart.
                       body.headCollider = ComponentOn<Collider>(object);
                   })
        .Reference("bodyCollider",
                   [](TPSPlayerController& body, GameObject* object) {
                       body.bodyCollider = ComponentOn<Collider>(object);
                   })
        .Reference("WeaponPos", &TPSPlayerController::WeaponPos)
        .Reference("grenadeMesh", &TPSPlayerController::grenadeMesh)
        .Reference("RespawnEffect", &TPSPlayerController::RespawnEffect)
        .Reference("m_TransformView", [](TPSPlayerController& body, GameObject* object) {
            body.m_TransformView = ComponentOn<RoomTransformView>(object);
        });

    // The view is a component type in its own right, so a file can put one on an object, which the
    // m_TransformView references above then find. Its two settings belong to each view separately.
    registry.Register<RoomTransformView>("RoomTransformView")
        .Float("followSpeed", &RoomTransformView::followSpeed)
        .Float("snapDistance", &RoomTransformView::snapDistance);
}

// Registers the first-person weapons first, then those of remote bodies. The two groups share no
// field list: weaponId, weaponType and the reload fields can be set only on the first-person
// classes.
void RegisterWeapons(ComponentRegistry& registry) {
    // Melee weapons and grenades until they have classes of their own: stats and counts, no action.
    auto plain = registry.Register<WeaponBehaviour>("WeaponBehaviour");
    RegisterWeaponFields(plain);
    // The online and offline classes take exactly the same fields, so a field added to
    // RegisterFirearm becomes available to all four.
    RegisterFirearm<GunController>(registry, "GunController");
    RegisterFirearm<SniperController>(registry, "SniperController");
    RegisterFirearm<GunOfflineController>(registry, "GunOfflineController");
    RegisterFirearm<SniperOfflineController>(registry, "SniperOfflineController");

    // A remote body's slot weapon with no action of its own (grenades, first aid).
    registry.Register<TPSWeaponBehaviour>("TPSWeaponBehaviour");
    // fireEffect has a different meaning here: on a first-person weapon it is a sound name, on
    // this class it is a reference to an object. The sound source is also named audi instead of
    // soundEffect.
    registry.Register<TPSGunController>("TPSGunController")
        .Reference("fireEffect", &TPSGunController::fireEffect)
        .Reference("audi", [](TPSGunController& gun,
                              GameObject* object) { gun.audi = ComponentOn<AudioSource>(object); })
        .Reference("firePos", &TPSGunController::firePos);
    registry.Register<TPSMeleeController>("TPSMeleeController")
        .Reference("audi", [](TPSMeleeController& melee, GameObject* object) {
            melee.audi = ComponentOn<AudioSource>(object);
        });
    // expEffectTemplate is given as a resource path, whereas model and soundEffect refer to
    // objects by reference.
    registry.Register<TPSGrenadeController>("TPSGrenadeController")
        .ResourcePath("expEffectTemplate", &TPSGrenadeController::expEffectTemplate)
        .Reference("model", &TPSGrenadeController::model)
        .Reference("soundEffect", [](TPSGrenadeController& grenade, GameObject* object) {
            grenade.soundEffect = ComponentOn<AudioSource>(object);
        });
}

// Bullets have no fields for a file to set. Whose shot a bullet shows is fixed by the constructor
// of its class, and startPos is read from the transform on start, so the type name is the whole
// choice.
void RegisterBullets(ComponentRegistry& registry) {
    registry.Register<BulletController>("BulletController");
    registry.Register<BulletOfflineController>("BulletOfflineController");
    registry.Register<TPSBulletController>("TPSBulletController");
}

}  // namespace

// The sole entry point, as the helpers above are local to this source. A new combat component must
// be added to one of the three groups to be registered here.
void RegisterCombatComponentTypes(ComponentRegistry& registry) {
    RegisterPlayers(registry);
    RegisterWeapons(registry);
    RegisterBullets(registry);
}

}  // namespace sf
