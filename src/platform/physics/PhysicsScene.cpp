/*
 * Ties colliders to one PhysicsWorld per engine. Bodies are registered with their collider by id,
 * and that map turns what queries and contacts find back into colliders and objects. A step pushes
 * transforms into the world, solves, writes dynamic poses back, and only then hands out the
 * contacts that the listener callbacks queued during the world's step. Awake claims the engine's
 * single slot and its fixed-step hook, and OnDestroy gives both back.
 */
#include "platform/physics/PhysicsScene.h"

#include <utility>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"

namespace sf {
namespace {

// Built on first use and keyed by the engine's address; a scene's entry lasts until its OnDestroy.
std::map<const Engine*, PhysicsScene*>& Scenes() {
    static std::map<const Engine*, PhysicsScene*> scenes;
    return scenes;
}

}  // namespace

PhysicsScene* PhysicsScene::Find(const Engine& engine) {
    const auto found = Scenes().find(&engine);
    return found == Scenes().end() ? nullptr : found->second;
}

PhysicsScene& PhysicsScene::Of(Engine& engine) {
    if (PhysicsScene* found = Find(engine)) return *found;
    PhysicsScene* scene = engine.CreateGameObject("PhysicsScene").AddComponent<PhysicsScene>();
    // Registered here as well as in Awake: inside a scene build Awake comes later,
    // and the colliders of that build already need the world.
    scene->Awake();
    return *scene;
}

void PhysicsScene::Awake() {
    Engine& owner = engine();
    // A new engine gets a null entry here, and the reference lets the claim below fill it in.
    PhysicsScene*& registered = Scenes()[&owner];
    // Of calls Awake directly, so a second call on the same component must do nothing.
    if (registered == this) return;
    if (registered) {
        LogError("PhysicsScene: a second scene physics on one engine is ignored");
        return;
    }
    registered = this;
    physicsWorld.SetContactListener(this);
    owner.SetFixedStepHook([this](float seconds) { Step(seconds); });
}

void PhysicsScene::OnDestroy() {
    const auto found = Scenes().find(&engine());
    // A scene that was refused in Awake must not take down the one that holds the slot.
    if (found == Scenes().end() || found->second != this) return;
    Scenes().erase(found);
    // The hook captured this, so it has to go before the component does.
    engine().SetFixedStepHook(nullptr);
    physicsWorld.SetContactListener(nullptr);
}

// Holds a reference rather than a raw pointer, so lookups test what Get returns.
void PhysicsScene::Register(BodyId body, Collider& collider) { colliders[body] = collider.ref(); }

void PhysicsScene::Unregister(BodyId body) { colliders.erase(body); }

Collider* PhysicsScene::ColliderOf(BodyId body) const {
    const auto found = colliders.find(body);
    if (found == colliders.end()) return nullptr;
    // The cast holds because Register accepts nothing but colliders.
    return static_cast<Collider*>(found->second.Get());
}

void PhysicsScene::SyncTransforms() {
    for (auto& [body, ref] : colliders) {
        if (auto* collider = static_cast<Collider*>(ref.Get())) collider->SyncToWorld(physicsWorld);
    }
}

void PhysicsScene::Step(float seconds) {
    SyncTransforms();
    // The world reports contacts from inside its step; they are held until the
    // dynamic poses are written back, so handlers see where the bodies are.
    if (!physicsWorld.Step(seconds)) return;
    for (auto& [body, ref] : colliders) {
        if (auto* collider = static_cast<Collider*>(ref.Get())) collider->SyncFromWorld(physicsWorld);
    }
    // The queue is emptied before the first handler runs, so it starts empty for the next step and
    // handlers cannot disturb this loop.
    for (const PendingContact& pending : std::exchange(pendingContacts, {}))
        Deliver(pending.phase, pending.event, pending.isTrigger);
}

// A body added straight through world() has no collider entry and gives no scene hit.
std::optional<SceneRaycastHit> PhysicsScene::ToSceneHit(const RaycastHit& hit) const {
    Collider* collider = ColliderOf(hit.collider.body);
    if (!collider) return std::nullopt;
    return SceneRaycastHit{hit.point, hit.normal, hit.distance, collider, &collider->gameObject()};
}

std::optional<SceneRaycastHit> PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                     LayerMask layerMask, QueryTriggers triggers) const {
    const auto hit = physicsWorld.Raycast(origin, direction, maxDistance, {layerMask, triggers});
    return hit ? ToSceneHit(*hit) : std::nullopt;
}

std::vector<SceneRaycastHit> PhysicsScene::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                      LayerMask layerMask, QueryTriggers triggers) const {
    std::vector<SceneRaycastHit> hits;
    for (const RaycastHit& hit :
         physicsWorld.RaycastAll(origin, direction, maxDistance, {layerMask, triggers})) {
        if (auto sceneHit = ToSceneHit(hit)) hits.push_back(*sceneHit);
    }
    return hits;
}

std::vector<Collider*> PhysicsScene::OverlapSphere(Vector3 center, float radius, LayerMask layerMask,
                                                   QueryTriggers triggers) const {
    std::vector<Collider*> found;
    for (const ColliderRef& ref : physicsWorld.OverlapSphere(center, radius, {layerMask, triggers})) {
        if (Collider* collider = ColliderOf(ref.body)) found.push_back(collider);
    }
    return found;
}

void PhysicsScene::Deliver(ContactPhase phase, const ContactEvent& event, bool isTrigger) {
    // Looked up at delivery, not when queued, since an earlier handler may have removed either
    // collider; the pair is then dropped for both sides.
    Collider* first = ColliderOf(event.first.body);
    Collider* second = ColliderOf(event.second.body);
    if (!first || !second) return;
    GameObject& firstObject = first->gameObject();
    GameObject& secondObject = second->gameObject();
    if (isTrigger) {
        firstObject.SendTrigger(phase, secondObject);
        secondObject.SendTrigger(phase, firstObject);
        return;
    }
    // Each side sees the other object, a normal pointing toward itself and the
    // other's velocity relative to its own.
    firstObject.SendCollision(phase, {&secondObject, event.point, event.normal, -event.relativeVelocity});
    // If first moves at (2,0,0) and second stands still, the event holds (2,0,0): first is told
    // (-2,0,0) and second (2,0,0).
    secondObject.SendCollision(phase, {&firstObject, event.point, -event.normal, event.relativeVelocity});
}

// Copies the event, because the world builds it as a local that ends soon after the callback.
void PhysicsScene::Hold(ContactPhase phase, const ContactEvent& event, bool isTrigger) {
    pendingContacts.push_back({phase, event, isTrigger});
}

void PhysicsScene::OnContactEnter(const ContactEvent& event) { Hold(ContactPhase::Enter, event, false); }
void PhysicsScene::OnContactStay(const ContactEvent& event) { Hold(ContactPhase::Stay, event, false); }
void PhysicsScene::OnContactExit(const ContactEvent& event) { Hold(ContactPhase::Exit, event, false); }
void PhysicsScene::OnTriggerEnter(const ContactEvent& event) { Hold(ContactPhase::Enter, event, true); }
void PhysicsScene::OnTriggerStay(const ContactEvent& event) { Hold(ContactPhase::Stay, event, true); }
void PhysicsScene::OnTriggerExit(const ContactEvent& event) { Hold(ContactPhase::Exit, event, true); }

}  // namespace sf
