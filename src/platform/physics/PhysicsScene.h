// The physics of one scene: owns the PhysicsWorld, steps it on the engine's
// fixed step and hands its contacts and triggers to the objects' components.
// It lives on an object of the scene, so the world dies with the scene; the
// first collider of a scene creates it (object "PhysicsScene") when none exists.
// Transforms reach the world before every step (SyncTransforms), and dynamic
// bodies write their pose back after it. Queries answer from the last sync.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/engine/Collision.h"
#include "platform/engine/Component.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/PhysicsWorld.h"

namespace sf {

class Collider;
class Engine;
class GameObject;

// A query hit with the collider and object it found.
struct SceneRaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
};

class PhysicsScene : public Component, private ContactListener {
public:
    // The scene physics of the engine, created on first use.
    static PhysicsScene& Of(Engine& engine);
    // The scene physics of the engine if one lives, else null.
    static PhysicsScene* Find(const Engine& engine);

    PhysicsWorld& world() { return physicsWorld; }
    const PhysicsWorld& world() const { return physicsWorld; }

    // Copies moved transforms (and changed layers) of every collider into the world.
    void SyncTransforms();
    // One fixed step: sync, solve, write dynamic poses back, deliver contacts.
    void Step(float seconds);

    std::optional<SceneRaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           LayerMask layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Ignore) const;
    std::vector<SceneRaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            LayerMask layerMask = kAllLayers,
                                            QueryTriggers triggers = QueryTriggers::Ignore) const;
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore) const;

    // The collider that owns a body, or null.
    Collider* ColliderOf(BodyId body) const;

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Collider;
    void Register(BodyId body, Collider& collider);
    void Unregister(BodyId body);
    std::optional<SceneRaycastHit> ToSceneHit(const RaycastHit& hit) const;
    void Hold(ContactPhase phase, const ContactEvent& event, bool isTrigger);
    void Deliver(ContactPhase phase, const ContactEvent& event, bool isTrigger);

    void OnContactEnter(const ContactEvent& event) override;
    void OnContactStay(const ContactEvent& event) override;
    void OnContactExit(const ContactEvent& event) override;
    void OnTriggerEnter(const ContactEvent& event) override;
    void OnTriggerStay(const ContactEvent& event) override;
    void OnTriggerExit(const ContactEvent& event) override;

    PhysicsWorld physicsWorld;
    struct PendingContact {
        ContactPhase phase;
        ContactEvent event;
        bool isTrigger;
    };
    std::map<BodyId, ObjectRef<Component>> colliders;
    std::vector<PendingContact> pendingContacts;
};

}  // namespace sf
