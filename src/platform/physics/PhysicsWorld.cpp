/*
 * Wraps a Bullet world behind body ids and plain values. AddBody checks a description, builds the
 * Bullet body and stores it in a map that owns it; the other body methods look the id up, and
 * setters refuse and log input that does not fit. Step runs the solver, gathers touching pairs
 * from Bullet's manifolds, lets the tracker turn them into enter, stay and exit, and calls the
 * listener. Removals asked for during those calls wait until the last one returns, so the bodies
 * named in an event stay alive.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace sf {
namespace {

// Solid pairs count as touching a little before they meet, so a body resting on
// the floor does not flicker between enter and exit; triggers need true overlap.
constexpr float kSolidContactDistance = 0.01f;
// Distances are gaps between surfaces, negative when they overlap: a gap of 0.005 counts for a
// solid pair but not for a trigger pair.
constexpr float kTriggerContactDistance = 0.0f;

bool IsUnitInterval(float value) { return std::isfinite(value) && value >= 0 && value <= 1; }

std::string BodyText(BodyId body) { return std::to_string(static_cast<std::uint64_t>(body)); }

// Returns the first reason to refuse, or an empty string. Mass, damping, velocity, friction and
// restitution are checked for dynamic bodies only, so a static one passes with a mass of 0.
std::string CheckDescription(const BodyDescription& description) {
    if (std::string reason = description.shape.Validate(); !reason.empty()) return reason;
    if (!description.position.IsFinite()) return "position is not finite";
    // The length need not be 1, since AddBody normalizes: (0, 0, 0, 2) passes and becomes (0, 0,
    // 0, 1), while a near-zero rotation has no direction to keep.
    if (!description.rotation.IsFinite() || Dot(description.rotation, description.rotation) < 1e-12f)
        return "rotation is not a finite non-zero quaternion";
    if (!IsValidLayer(description.layer)) return "layer must be 0-31";
    if (description.type != BodyType::Dynamic) return {};
    if (!description.shape.IsConvex()) return "a triangle mesh cannot be dynamic";
    if (!std::isfinite(description.mass) || description.mass <= 0) return "mass must be finite and positive";
    if (!IsUnitInterval(description.linearDamping) || !IsUnitInterval(description.angularDamping))
        return "damping must be within 0..1";
    if (!description.linearVelocity.IsFinite()) return "velocity is not finite";
    if (!std::isfinite(description.friction) || description.friction < 0 ||
        !std::isfinite(description.restitution) || description.restitution < 0)
        return "friction and restitution must be finite and not negative";
    return {};
}

bool CheckVector(Vector3 value, const char* operation) {
    if (value.IsFinite()) return true;
    LogError(std::string("PhysicsWorld::") + operation + ": value is not finite");
    return false;
}

}  // namespace

// Decides whether two bodies whose bounds overlap form a pair at all; a refused pair gets neither
// contacts nor events.
bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const PhysicsBody* first = BodyOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const PhysicsBody* second = BodyOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (!first || !second) return true;
    if (!matrix.DoLayersCollide(first->layer, second->layer)) return false;
    // Group 0 means no group, so two ungrouped bodies still meet.
    if (first->group != 0 && first->group == second->group) return false;
    // Two statics never pair, even when one is a trigger.
    if (first->type == BodyType::Static && second->type == BodyType::Static) return false;
    const bool isTriggerPair = first->isTrigger || second->isTrigger;
    const bool hasDynamic = first->type == BodyType::Dynamic || second->type == BodyType::Dynamic;
    // Kinematic against static or kinematic passes only if one side is a trigger, as the solver
    // can move neither.
    return isTriggerPair || hasDynamic;
}

PhysicsWorld::Impl::Impl() {
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Resting stacks settle without solver splitting artefacts at 50 Hz.
    world.getSolverInfo().m_splitImpulse = true;
    // Static bodies refresh their bounds only when moved (SetPose, SetEnabled), so
    // a map of thousands of colliders costs nothing per step.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& [id, body] : bodies) {
        // The world keeps raw pointers to the enabled bodies, so they are taken out before the map
        // destroys them.
        if (body->isEnabled) world.removeRigidBody(body->rigidBody.get());
    }
    bodies.clear();
}

PhysicsBody* PhysicsWorld::Impl::Find(BodyId body, const char* operation) const {
    const auto found = bodies.find(body);
    // A body waiting for removal is still in the map but already counts as gone to callers.
    if (found == bodies.end() || found->second->isRemovalPending) {
        LogError(std::string("PhysicsWorld::") + operation + ": no body " + BodyText(body));
        return nullptr;
    }
    return found->second.get();
}

PhysicsBody* PhysicsWorld::Impl::FindDynamic(BodyId body, const char* operation) const {
    PhysicsBody* found = Find(body, operation);
    if (found && found->type != BodyType::Dynamic) {
        LogError(std::string("PhysicsWorld::") + operation + ": body " + BodyText(body) + " is not dynamic");
        return nullptr;
    }
    return found;
}

// Wakes dynamic bodies that share a manifold with the object. It must run before the object leaves
// the world, because Bullet drops its manifolds on removal.
void PhysicsWorld::Impl::WakeTouching(const btCollisionObject& object) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = manifold->getBody0() == &object   ? manifold->getBody1()
                                         : manifold->getBody1() == &object ? manifold->getBody0()
                                                                           : nullptr;
        // Something resting on a body that goes away must not hang in the air asleep.
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

// Destroys the body at once, so it must not run while Dispatch walks its events. The reference
// passed in is dead after the erase.
void PhysicsWorld::Impl::RemoveNow(PhysicsBody& body) {
    if (body.isEnabled) {
        WakeTouching(*body.rigidBody);
        world.removeRigidBody(body.rigidBody.get());
    }
    tracker.Forget(body.id);
    bodies.erase(body.id);
}

// Reads the manifolds the solver step left behind and yields at most one contact for each, in
// Bullet's order; the tracker sorts the ids and drops repeats.
std::vector<ObservedContact> PhysicsWorld::Impl::ObserveContacts() const {
    std::vector<ObservedContact> observed;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const PhysicsBody* first = BodyOf(manifold->getBody0());
        const PhysicsBody* second = BodyOf(manifold->getBody1());
        if (!first || !second || manifold->getNumContacts() == 0) continue;
        const bool isTrigger = first->isTrigger || second->isTrigger;
        const float limit = isTrigger ? kTriggerContactDistance : kSolidContactDistance;
        const btManifoldPoint* deepest = nullptr;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Lower is deeper: of -0.02 and 0.003 the first is taken, and a manifold whose points
            // all lie beyond the limit does not count as touching.
            if (point.getDistance() <= limit && (!deepest || point.getDistance() < deepest->getDistance()))
                deepest = &point;
        }
        if (!deepest) continue;
        const btVector3 point = (deepest->getPositionWorldOnA() + deepest->getPositionWorldOnB()) * 0.5f;
        const btRigidBody& firstBody = *first->rigidBody;
        const btRigidBody& secondBody = *second->rigidBody;
        // Includes spin: a body's velocity at a point is its linear velocity plus its angular
        // velocity crossed with the offset from its centre of mass.
        const btVector3 relative =
            firstBody.getVelocityInLocalPoint(point - firstBody.getCenterOfMassPosition()) -
            secondBody.getVelocityInLocalPoint(point - secondBody.getCenterOfMassPosition());
        // Bullet's normal on B points from B toward A, that is from second toward first.
        observed.push_back({first->id, second->id, isTrigger, FromBullet(point),
                            FromBullet(deepest->m_normalWorldOnB), FromBullet(relative)});
    }
    return observed;
}

void PhysicsWorld::Impl::Dispatch(const std::vector<TrackedContactEvent>& events) {
    // While this is set, RemoveBody only marks bodies and Step refuses to run.
    isDispatching = true;
    for (const TrackedContactEvent& tracked : events) {
        if (!listener) break;
        const auto first = bodies.find(tracked.contact.first);
        const auto second = bodies.find(tracked.contact.second);
        if (first == bodies.end() || second == bodies.end()) continue;
        // A body removed by an earlier callback of this step reports nothing more.
        if (first->second->isRemovalPending || second->second->isRemovalPending) continue;
        const ContactEvent event{first->second->Ref(), second->second->Ref(), tracked.contact.point,
                                 tracked.contact.normal, tracked.contact.relativeVelocity};
        const bool isTrigger = tracked.contact.isTrigger;
        switch (tracked.phase) {
            case PairPhase::Enter:
                isTrigger ? listener->OnTriggerEnter(event) : listener->OnContactEnter(event);
                break;
            case PairPhase::Stay:
                isTrigger ? listener->OnTriggerStay(event) : listener->OnContactStay(event);
                break;
            case PairPhase::Exit:
                isTrigger ? listener->OnTriggerExit(event) : listener->OnContactExit(event);
                break;
        }
    }
    // Cleared first, and the list is emptied as it is taken, so the world is back in its normal
    // state when the bodies go. The tracker already holds this step's pairs, and RemoveNow erases
    // them there.
    isDispatching = false;
    for (const BodyId id : std::exchange(pendingRemovals, {})) {
        const auto found = bodies.find(id);
        if (found != bodies.end()) RemoveNow(*found->second);
    }
}

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::AddBody(const BodyDescription& description) {
    if (const std::string reason = CheckDescription(description); !reason.empty()) {
        LogError("PhysicsWorld::AddBody: refused body tagged \"" + description.tag + "\": " + reason);
        return BodyId::None;
    }
    auto body = std::make_unique<PhysicsBody>();
    // Ids count up and are not reused, so an old id cannot reach a newer body.
    body->id = static_cast<BodyId>(impl->nextId++);
    body->type = description.type;
    body->layer = description.layer;
    body->tag = description.tag;
    body->userHandle = description.userHandle;
    body->isTrigger = description.isTrigger;
    body->group = description.group;
    body->usesGravity = description.usesGravity;
    body->shape = MakeBulletShape(description.shape);

    const btTransform pose(ToBullet(description.rotation.Normalized()), ToBullet(description.position));
    const bool isDynamic = description.type == BodyType::Dynamic;
    // Bullet treats mass 0 as immovable, which covers both static and kinematic bodies.
    const btScalar mass = isDynamic ? description.mass : 0;
    btVector3 inertia(0, 0, 0);
    if (isDynamic) body->shape.shape->calculateLocalInertia(mass, inertia);
    // Only kinematic bodies get a motion state, which Bullet asks for their pose at each step. The
    // others start from m_startWorldTransform.
    if (description.type == BodyType::Kinematic)
        body->motionState = std::make_unique<btDefaultMotionState>(pose);

    btRigidBody::btRigidBodyConstructionInfo info(mass, body->motionState.get(), body->shape.shape.get(),
                                                  inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = description.friction;
    info.m_restitution = description.restitution;
    info.m_linearDamping = description.linearDamping;
    info.m_angularDamping = description.angularDamping;
    body->rigidBody = std::make_unique<btRigidBody>(info);
    btRigidBody& rigidBody = *body->rigidBody;
    // Stays valid after the move into the map, because the unique_ptr moves and the PhysicsBody
    // does not.
    rigidBody.setUserPointer(body.get());

    int flags = rigidBody.getCollisionFlags();
    if (description.type == BodyType::Kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // A kinematic body that fell asleep would stop following its motion state.
        rigidBody.setActivationState(DISABLE_DEACTIVATION);
    }
    // Contacts are still found for the events, but the solver does not push.
    if (description.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigidBody.setCollisionFlags(flags);

    if (isDynamic) {
        if (!description.usesGravity) {
            // The flag must be set before addRigidBody, which otherwise gives the body the world's
            // gravity.
            rigidBody.setFlags(rigidBody.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigidBody.setGravity(btVector3(0, 0, 0));
        }
        if (description.isRotationFrozen) rigidBody.setAngularFactor(0);
        rigidBody.setLinearVelocity(ToBullet(description.linearVelocity));
        // Fast small bodies (thrown grenades, cases) sweep instead of jumping through walls.
        btVector3 centre;
        btScalar boundingRadius = 0;
        body->shape.shape->getBoundingSphere(centre, boundingRadius);
        // With a bounding radius of 0.1, a step that moves the body more than 0.05 is swept, using
        // a sphere of radius 0.04.
        rigidBody.setCcdMotionThreshold(boundingRadius * 0.5f);
        rigidBody.setCcdSweptSphereRadius(boundingRadius * 0.4f);
    }

    const BodyId id = body->id;
    // Comes after the setup, since pairing starts here and the filter reads the body's type, layer
    // and group. AllFilter on both sides leaves the choice to that filter.
    impl->world.addRigidBody(&rigidBody, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    impl->bodies.emplace(id, std::move(body));
    return id;
}

void PhysicsWorld::RemoveBody(BodyId body) {
    PhysicsBody* found = impl->Find(body, "RemoveBody");
    if (!found) return;
    // Destroying now would break the event being delivered. The mark also makes a second
    // RemoveBody fail in Find, so an id enters the list once.
    if (impl->isDispatching) {
        found->isRemovalPending = true;
        impl->pendingRemovals.push_back(body);
        return;
    }
    impl->RemoveNow(*found);
}

bool PhysicsWorld::HasBody(BodyId body) const {
    const auto found = impl->bodies.find(body);
    return found != impl->bodies.end() && !found->second->isRemovalPending;
}

// Marked bodies are still in the map and are listed once each: 10 stored with 2 pending gives 8.
std::size_t PhysicsWorld::BodyCount() const { return impl->bodies.size() - impl->pendingRemovals.size(); }

std::optional<ColliderRef> PhysicsWorld::Collider(BodyId body) const {
    const PhysicsBody* found = impl->Find(body, "Collider");
    if (!found) return std::nullopt;
    return found->Ref();
}

Vector3 PhysicsWorld::Position(BodyId body) const {
    const PhysicsBody* found = impl->Find(body, "Position");
    return found ? FromBullet(found->rigidBody->getWorldTransform().getOrigin()) : Vector3{};
}

Quaternion PhysicsWorld::Rotation(BodyId body) const {
    const PhysicsBody* found = impl->Find(body, "Rotation");
    return found ? FromBullet(found->rigidBody->getWorldTransform().getRotation()) : Quaternion{};
}

// Teleports a static or dynamic body and moves a kinematic one. Velocity is left alone, so a
// dynamic body keeps its speed at the new place.
bool PhysicsWorld::SetPose(BodyId body, Vector3 position, Quaternion rotation) {
    PhysicsBody* found = impl->Find(body, "SetPose");
    if (!found) return false;
    if (!position.IsFinite() || !rotation.IsFinite() || Dot(rotation, rotation) < 1e-12f) {
        LogError("PhysicsWorld::SetPose: position or rotation is not finite for body " + BodyText(body));
        return false;
    }
    const btTransform pose(ToBullet(rotation.Normalized()), ToBullet(position));
    btRigidBody& rigidBody = *found->rigidBody;
    if (found->type == BodyType::Kinematic) {
        // The step reads the motion state and derives the push velocity from the
        // previous pose; queries see the new pose at once.
        found->motionState->setWorldTransform(pose);
        rigidBody.setWorldTransform(pose);
    } else {
        if (found->isEnabled) impl->WakeTouching(rigidBody);
        rigidBody.setWorldTransform(pose);
        rigidBody.setInterpolationWorldTransform(pose);
        if (found->type == BodyType::Dynamic) rigidBody.activate(true);
    }
    // Static bounds are not refreshed by the step, so queries would still look for the body at its
    // old place. A disabled body has no proxy to update; it gets fresh bounds when it is added
    // again.
    if (found->isEnabled) impl->world.updateSingleAabb(&rigidBody);
    return true;
}

bool PhysicsWorld::SetLayer(BodyId body, int layer) {
    PhysicsBody* found = impl->Find(body, "SetLayer");
    if (!found) return false;
    if (!IsValidLayer(layer)) {
        LogError("PhysicsWorld::SetLayer: layer must be 0-31, got " + std::to_string(layer));
        return false;
    }
    // Stored for a disabled body too, which gets a new proxy when it is enabled.
    found->layer = layer;
    // Pairs are filtered when they form; a new proxy makes the broadphase ask again.
    if (found->isEnabled) impl->world.refreshBroadphaseProxy(found->rigidBody.get());
    return true;
}

// Takes the body out of the world or puts it back while it keeps its id, pose and settings. Pairs
// it was touching end with an Exit after the next step, unlike those of a removed body.
bool PhysicsWorld::SetEnabled(BodyId body, bool isEnabled) {
    PhysicsBody* found = impl->Find(body, "SetEnabled");
    if (!found) return false;
    // A second addRigidBody would put the same body in the world twice.
    if (found->isEnabled == isEnabled) return true;
    found->isEnabled = isEnabled;
    if (isEnabled) {
        impl->world.addRigidBody(found->rigidBody.get(), btBroadphaseProxy::AllFilter,
                                 btBroadphaseProxy::AllFilter);
        if (found->type == BodyType::Dynamic) found->rigidBody->activate(true);
    } else {
        impl->WakeTouching(*found->rigidBody);
        impl->world.removeRigidBody(found->rigidBody.get());
    }
    return true;
}

bool PhysicsWorld::IsEnabled(BodyId body) const {
    const PhysicsBody* found = impl->Find(body, "IsEnabled");
    return found && found->isEnabled;
}

Vector3 PhysicsWorld::LinearVelocity(BodyId body) const {
    const PhysicsBody* found = impl->Find(body, "LinearVelocity");
    return found ? FromBullet(found->rigidBody->getLinearVelocity()) : Vector3{};
}

// Bullet works in radians, this interface in degrees: a spin of pi comes out as 180.
Vector3 PhysicsWorld::AngularVelocity(BodyId body) const {
    const PhysicsBody* found = impl->Find(body, "AngularVelocity");
    return found ? FromBullet(found->rigidBody->getAngularVelocity()) * kRadiansToDegrees : Vector3{};
}

bool PhysicsWorld::SetLinearVelocity(BodyId body, Vector3 velocity) {
    PhysicsBody* found = impl->FindDynamic(body, "SetLinearVelocity");
    if (!found || !CheckVector(velocity, "SetLinearVelocity")) return false;
    found->rigidBody->setLinearVelocity(ToBullet(velocity));
    // Bullet does not wake a body when its velocity is set, so a sleeping one would ignore the
    // change.
    found->rigidBody->activate(true);
    return true;
}

bool PhysicsWorld::SetAngularVelocity(BodyId body, Vector3 degreesPerSecond) {
    PhysicsBody* found = impl->FindDynamic(body, "SetAngularVelocity");
    if (!found || !CheckVector(degreesPerSecond, "SetAngularVelocity")) return false;
    found->rigidBody->setAngularVelocity(ToBullet(degreesPerSecond * kDegreesToRadians));
    found->rigidBody->activate(true);
    return true;
}

// The change in velocity is impulse over mass: 10 on a mass of 2 adds 5 at once.
bool PhysicsWorld::AddImpulse(BodyId body, Vector3 impulse) {
    PhysicsBody* found = impl->FindDynamic(body, "AddImpulse");
    if (!found || !CheckVector(impulse, "AddImpulse")) return false;
    found->rigidBody->applyCentralImpulse(ToBullet(impulse));
    found->rigidBody->activate(true);
    return true;
}

bool PhysicsWorld::AddVelocityChange(BodyId body, Vector3 velocityChange) {
    PhysicsBody* found = impl->FindDynamic(body, "AddVelocityChange");
    if (!found || !CheckVector(velocityChange, "AddVelocityChange")) return false;
    btRigidBody& rigidBody = *found->rigidBody;
    rigidBody.setLinearVelocity(rigidBody.getLinearVelocity() + ToBullet(velocityChange));
    rigidBody.activate(true);
    return true;
}

bool PhysicsWorld::AddAngularImpulse(BodyId body, Vector3 impulse) {
    PhysicsBody* found = impl->FindDynamic(body, "AddAngularImpulse");
    if (!found || !CheckVector(impulse, "AddAngularImpulse")) return false;
    found->rigidBody->applyTorqueImpulse(ToBullet(impulse));
    found->rigidBody->activate(true);
    return true;
}

// Acts over the next step and is then cleared by Bullet, so a lasting push must be added before
// each step: 10 on a mass of 2 over 0.02 s adds 0.1.
bool PhysicsWorld::AddForce(BodyId body, Vector3 force) {
    PhysicsBody* found = impl->FindDynamic(body, "AddForce");
    if (!found || !CheckVector(force, "AddForce")) return false;
    found->rigidBody->applyCentralForce(ToBullet(force));
    found->rigidBody->activate(true);
    return true;
}

// Adds an outward force that falls off linearly from power at the centre to 0 at radius. It acts
// through the centre of mass, so it causes no spin, and like AddForce it lasts one step.
bool PhysicsWorld::AddExplosionForce(BodyId body, float power, Vector3 center, float radius,
                                     float upwardsModifier) {
    PhysicsBody* found = impl->FindDynamic(body, "AddExplosionForce");
    if (!found || !CheckVector(center, "AddExplosionForce")) return false;
    if (!std::isfinite(power) || !std::isfinite(radius) || radius <= 0 || !std::isfinite(upwardsModifier)) {
        LogError(
            "PhysicsWorld::AddExplosionForce: power, radius and upwards modifier must be finite, radius "
            "positive");
        return false;
    }
    const Vector3 position = FromBullet(found->rigidBody->getCenterOfMassPosition());
    const float distance = Distance(position, center);
    if (distance > radius) return true;
    // The modifier lowers the point the push comes from, but not the one distance is measured
    // from. With center (0, 0, 0), the body at (3, 0, 0) and modifier 4, direction is (0.6, 0.8,
    // 0); power 100 and radius 6 then give a force of (30, 40, 0).
    const Vector3 direction = (position - (center - Vector3::Up() * upwardsModifier)).Normalized();
    // A body exactly on that point has no direction and is pushed straight up.
    const Vector3 push = direction.SqrMagnitude() > 0 ? direction : Vector3::Up();
    found->rigidBody->applyCentralForce(ToBullet(push * (power * (1 - distance / radius))));
    found->rigidBody->activate(true);
    return true;
}

bool PhysicsWorld::SetUsesGravity(BodyId body, bool usesGravity) {
    PhysicsBody* found = impl->FindDynamic(body, "SetUsesGravity");
    if (!found) return false;
    btRigidBody& rigidBody = *found->rigidBody;
    found->usesGravity = usesGravity;
    if (usesGravity) {
        rigidBody.setFlags(rigidBody.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Clearing the flag does not change the gravity stored in the body, so that is set as
        // well.
        rigidBody.setGravity(impl->world.getGravity());
    } else {
        rigidBody.setFlags(rigidBody.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigidBody.setGravity(btVector3(0, 0, 0));
    }
    rigidBody.activate(true);
    return true;
}

bool PhysicsWorld::SetRotationFrozen(BodyId body, bool isFrozen) {
    PhysicsBody* found = impl->FindDynamic(body, "SetRotationFrozen");
    if (!found) return false;
    // An angular factor of 0 cancels torque but leaves existing spin running, so that is zeroed as
    // well. Unfreezing does not bring it back.
    found->rigidBody->setAngularFactor(isFrozen ? 0 : 1);
    if (isFrozen) found->rigidBody->setAngularVelocity(btVector3(0, 0, 0));
    return true;
}

// Damping is the share of velocity lost per second: 0.5 leaves about half after one second.
bool PhysicsWorld::SetDamping(BodyId body, float linear, float angular) {
    PhysicsBody* found = impl->FindDynamic(body, "SetDamping");
    if (!found) return false;
    if (!IsUnitInterval(linear) || !IsUnitInterval(angular)) {
        LogError("PhysicsWorld::SetDamping: damping must be within 0..1");
        return false;
    }
    found->rigidBody->setDamping(linear, angular);
    return true;
}

bool PhysicsWorld::Sleep(BodyId body) {
    PhysicsBody* found = impl->FindDynamic(body, "Sleep");
    if (!found) return false;
    btRigidBody& rigidBody = *found->rigidBody;
    rigidBody.setLinearVelocity(btVector3(0, 0, 0));
    rigidBody.setAngularVelocity(btVector3(0, 0, 0));
    rigidBody.setActivationState(ISLAND_SLEEPING);
    return true;
}

bool PhysicsWorld::IsSleeping(BodyId body) const {
    const PhysicsBody* found = impl->FindDynamic(body, "IsSleeping");
    return found && found->rigidBody->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!CheckVector(gravity, "SetGravity")) return;
    impl->world.setGravity(ToBullet(gravity));
    for (auto& [id, body] : impl->bodies) {
        if (body->type == BodyType::Dynamic) body->rigidBody->activate(true);
    }
}

Vector3 PhysicsWorld::Gravity() const { return FromBullet(impl->world.getGravity()); }

bool PhysicsWorld::SetLayersCollide(int first, int second, bool doCollide) {
    if (!impl->matrix.SetLayersCollide(first, second, doCollide)) return false;
    // Existing pairs were filtered under the old table; new proxies make each enabled body be
    // asked again.
    for (auto& [id, body] : impl->bodies) {
        if (body->isEnabled) impl->world.refreshBroadphaseProxy(body->rigidBody.get());
    }
    return true;
}

const CollisionMatrix& PhysicsWorld::Matrix() const { return impl->matrix; }

// Not owned: the caller must clear it before the listener is destroyed.
void PhysicsWorld::SetContactListener(ContactListener* listener) { impl->listener = listener; }

bool PhysicsWorld::Step(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        LogError("PhysicsWorld::Step: step must be finite and positive, got " + std::to_string(seconds));
        return false;
    }
    if (impl->isDispatching) {
        LogError("PhysicsWorld::Step: cannot step from inside a contact callback");
        return false;
    }
    // maxSubSteps 0: exactly one step of `seconds`, no interpolation.
    impl->world.stepSimulation(seconds, 0, seconds);
    // Observe, compare, then call: the tracker holds the new pairs before any callback runs, so a
    // body removed in one can be dropped from them afterwards.
    impl->Dispatch(impl->tracker.Update(impl->ObserveContacts()));
    return true;
}

}  // namespace sf
