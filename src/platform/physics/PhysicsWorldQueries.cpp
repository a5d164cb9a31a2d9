// The query half of PhysicsWorld: rays, shape casts, overlaps, penetrations.
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "base/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace sf {
namespace {

// Longest ray or sweep accepted; far beyond any map, short enough for float precision.
constexpr float kMaxQueryDistance = 100000.0f;

// Gate run by the ray and sweep queries before Bullet sees any input. A distance of exactly 0
// passes here, because callers treat it as a valid query that hits nothing and return early
// without an error in the log.
bool CheckCast(const char* query, Vector3 origin, Vector3 direction, float maxDistance) {
    if (!origin.IsFinite() || !direction.IsFinite()) {
        LogError(std::string("PhysicsWorld::") + query + ": origin or direction is not finite");
        return false;
    }
    // The limit is on the squared length, so directions shorter than about 1e-6 are refused:
    // (1e-7, 0, 0) squares to 1e-14 and fails. Callers normalize the direction afterwards and
    // depend on this check to avoid dividing by almost nothing.
    if (direction.SqrMagnitude() < 1e-12f) {
        LogError(std::string("PhysicsWorld::") + query + ": direction has zero length");
        return false;
    }
    // The finite test is needed besides the range test, since a NaN compares false with both
    // bounds and would slip through.
    if (!std::isfinite(maxDistance) || maxDistance < 0 || maxDistance > kMaxQueryDistance) {
        LogError(std::string("PhysicsWorld::") + query + ": distance must be within 0.." +
                 std::to_string(kMaxQueryDistance) + ", got " + std::to_string(maxDistance));
        return false;
    }
    return true;
}

// Gate for queries that carry a shape. The shape is validated before anything is built from it,
// and the convexity check is what permits ShapeCast to cast the Bullet shape to btConvexShape.
bool CheckConvexShape(const char* query, const CollisionShape& shape, Vector3 position, Quaternion rotation) {
    if (const std::string reason = shape.Validate(); !reason.empty()) {
        LogError(std::string("PhysicsWorld::") + query + ": " + reason);
        return false;
    }
    if (!shape.IsConvex()) {
        LogError(std::string("PhysicsWorld::") + query + ": a query shape must be convex");
        return false;
    }
    // Dot of the rotation with itself is its squared length. An all-zero quaternion is finite but
    // cannot be normalized, so it needs its own test and shares this error.
    if (!position.IsFinite() || !rotation.IsFinite() || Dot(rotation, rotation) < 1e-12f) {
        LogError(std::string("PhysicsWorld::") + query + ": position or rotation is not finite");
        return false;
    }
    return true;
}

// Normalizes the normal, so callbacks may hand over whatever length Bullet reported. The distance
// is in world units, already scaled from the hit fraction by the caller.
RaycastHit MakeHit(const PhysicsBody& body, const btVector3& point, const btVector3& normal, float distance) {
    return {FromBullet(point), FromBullet(normal.normalized()), distance, body.Ref()};
}

// Finds the single nearest hit of a ray. It holds the filter by reference and so must not outlive
// the query call. The collision object stays null when nothing is hit, which is how Raycast
// recognizes a miss.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    ClosestRay(const PhysicsWorld::Impl& impl, const QueryFilter& filter, const btVector3& from,
               const btVector3& to)
        : impl(impl), filter(filter), from(from), to(to) {}
    // Replaces Bullet's default group and mask test entirely, so Accepts alone decides which
    // bodies a ray can meet.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter)) return false;
        // Bullet tests every collider along the whole ray; one whose bounds start
        // beyond the nearest hit so far cannot be nearer.
        btScalar entry = m_closestHitFraction;
        btVector3 normal;
        // The fifth argument works both ways: it goes in as the farthest fraction of interest and
        // comes back as the point of entry, so a local copy protects the closest hit. With a hit
        // already at 0.3, bounds entered at 0.5 are rejected; a ray starting inside the bounds
        // enters at 0 and still passes.
        return btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, entry, normal);
    }
    // Overwrites without comparing, because Bullet reports only hits that are no farther than the
    // current closest fraction. Returning the new fraction narrows the rest of the search.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool isNormalInWorldSpace) override {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        // A local normal is turned by the object's rotation only; applying the full transform
        // would add its position to a direction.
        normal = isNormalInWorldSpace
                     ? result.m_hitNormalLocal
                     : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }
    const PhysicsWorld::Impl& impl;
    const QueryFilter& filter;
    btVector3 from;
    btVector3 to;
    btVector3 normal;
};

// Keeps the nearest hit of each collider (a mesh reports one per triangle).
struct AllRays : btCollisionWorld::RayResultCallback {
    // The closest fraction is left at its starting value of 1, so no hit shortens the search for
    // the others.
    AllRays(const PhysicsWorld::Impl& impl, const QueryFilter& filter) : impl(impl), filter(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool isNormalInWorldSpace) override {
        const btVector3 normal =
            isNormalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // try_emplace leaves an existing entry alone, so a repeated collider has to be compared by
        // hand. Triangles of one mesh hit at 0.6, 0.4 and 0.5 end with 0.4 and that triangle's
        // normal.
        auto [entry, isNew] =
            nearest.try_emplace(result.m_collisionObject, Entry{result.m_hitFraction, normal});
        if (!isNew && result.m_hitFraction < entry->second.fraction)
            entry->second = {result.m_hitFraction, normal};
        m_collisionObject = result.m_collisionObject;
        return m_closestHitFraction;  // keep looking along the whole ray
    }
    struct Entry {
        btScalar fraction;
        btVector3 normal;
    };
    const PhysicsWorld::Impl& impl;
    const QueryFilter& filter;
    // Keyed by address, so iteration order means nothing and can differ between runs; RaycastAll
    // sorts before returning.
    std::map<const btCollisionObject*, Entry> nearest;
};

// Finds the first surface that blocks a moving convex shape. The direction is the unit direction
// of travel, and a null object after the sweep means that nothing blocked it.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(const PhysicsWorld::Impl& impl, const QueryFilter& filter, const btVector3& direction)
        : impl(impl), filter(filter), direction(direction) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool isNormalInWorldSpace) override {
        const btVector3 normal =
            isNormalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A surface the shape already moves away from cannot stop it (it starts touching it).
        if (normal.dot(direction) >= 0) return m_closestHitFraction;
        // Only surfaces facing the motion get here. Moving along (1, 0, 0), a normal of (-1, 0, 0)
        // gives a dot product of -1 and is recorded, while (1, 0, 0) gives 1 and is skipped with
        // the fraction unchanged, so a blocker farther on can still be found.
        m_closestHitFraction = result.m_hitFraction;
        object = result.m_hitCollisionObject;
        hitNormal = normal;
        // Taken over without a transform: despite the field's name, Bullet gives sweep hit points
        // in world space.
        hitPoint = result.m_hitPointLocal;
        return result.m_hitFraction;
    }
    const PhysicsWorld::Impl& impl;
    const QueryFilter& filter;
    btVector3 direction;
    const btCollisionObject* object = nullptr;
    btVector3 hitNormal;
    btVector3 hitPoint;
};

// Reduces the contact points between the probe and the world to one entry per collider, the
// deepest. OverlapShape needs just the keys, ComputePenetrations also the depth and push.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
    ContactCollector(const PhysicsWorld::Impl& impl, const QueryFilter& filter,
                     const btCollisionObject& probe)
        : impl(impl), filter(filter), probe(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                             const btCollisionObjectWrapper* second, int, int) override {
        // Bullet may pass the probe as either object of the pair, so its address decides which one
        // is the other collider and whether the normal must be flipped.
        const bool isProbeFirst = first->getCollisionObject() == &probe;
        const btCollisionObject* other =
            isProbeFirst ? second->getCollisionObject() : first->getCollisionObject();
        // The normal on B points from B toward A: toward the probe when the probe is A.
        const btVector3 push = isProbeFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        // Bullet's distance is negative when shapes overlap: -0.2 becomes a depth of 0.2. A depth
        // of zero or less means touching or slightly apart.
        const float depth = -point.getDistance();
        auto [entry, isNew] = deepest.try_emplace(other, Entry{depth, push});
        // Depth and push are replaced together, so the direction belongs to the deepest point.
        // Depths of 0.02 and then 0.05 leave 0.05 with the second push.
        if (!isNew && depth > entry->second.depth) entry->second = {depth, push};
        return 0;
    }
    struct Entry {
        float depth;
        btVector3 push;
    };
    const PhysicsWorld::Impl& impl;
    const QueryFilter& filter;
    const btCollisionObject& probe;
    std::map<const btCollisionObject*, Entry> deepest;
};

// Runs a contact test of `shape` at a pose; the caller has validated both.
std::map<const btCollisionObject*, ContactCollector::Entry> CollectContacts(const PhysicsWorld::Impl& impl,
                                                                            const CollisionShape& shape,
                                                                            Vector3 position,
                                                                            Quaternion rotation,
                                                                            const QueryFilter& filter) {
    // The probe keeps only a raw pointer to this shape, so the shape is declared first and is
    // destroyed after the probe.
    const BulletShape probeShape = MakeBulletShape(shape);
    btCollisionObject probe;
    probe.setCollisionShape(probeShape.shape.get());
    probe.setWorldTransform(btTransform(ToBullet(rotation.Normalized()), ToBullet(position)));
    ContactCollector collector(impl, filter, probe);
    // contactTest is not const in Bullet, while the queries are. The probe is never added to the
    // world, so it cannot be found as a contact of itself.
    const_cast<btDiscreteDynamicsWorld&>(impl.world).contactTest(&probe, collector);
    // The explicit move is needed because a member of a local object would otherwise be copied on
    // return. The keys point at objects of the world, not at the probe.
    return std::move(collector.deepest);
}

// Turns the address order of the contact map into body id order, which gives callers repeatable
// results. Ids are unique in the input, so there are no ties to settle.
template <typename Result>
void SortByBody(std::vector<Result>& results, auto bodyOf) {
    std::sort(results.begin(), results.end(),
              [&](const Result& a, const Result& b) { return bodyOf(a) < bodyOf(b); });
}

}  // namespace

// The one filter shared by all queries, called from each callback's needsCollision before the
// detailed shape test.
bool PhysicsWorld::Impl::Accepts(const btCollisionObject* object, const QueryFilter& filter) const {
    const PhysicsBody* body = BodyOf(object);
    // A body removed inside a contact callback stays in the Bullet world until the step is over,
    // so it must be hidden here from queries made in the meantime.
    if (!body || body->isRemovalPending || !body->isEnabled) return false;
    if (body->id == filter.ignoredBody) return false;
    if ((filter.layerMask & LayerBit(body->layer)) == 0) return false;
    return !body->isTrigger || filter.triggers == QueryTriggers::Collide;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                const QueryFilter& filter) const {
    if (!CheckCast("Raycast", origin, direction, maxDistance) || maxDistance == 0) return std::nullopt;
    const btVector3 from = ToBullet(origin);
    // Normalizing first makes the segment exactly maxDistance long, so a fraction converts
    // directly to world units: 0.25 of a 20 unit ray is a distance of 5.
    const btVector3 to = ToBullet(origin + direction.Normalized() * maxDistance);
    ClosestRay callback(*impl, filter, from, to);
    impl->world.rayTest(from, to, callback);
    const PhysicsBody* body = BodyOf(callback.m_collisionObject);
    if (!body) return std::nullopt;
    const float fraction = callback.m_closestHitFraction;
    return MakeHit(*body, from.lerp(to, fraction), callback.normal, fraction * maxDistance);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 const QueryFilter& filter) const {
    if (!CheckCast("RaycastAll", origin, direction, maxDistance) || maxDistance == 0) return {};
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + direction.Normalized() * maxDistance);
    AllRays callback(*impl, filter);
    impl->world.rayTest(from, to, callback);
    std::vector<RaycastHit> hits;
    for (const auto& [object, entry] : callback.nearest) {
        if (const PhysicsBody* body = BodyOf(object))
            hits.push_back(
                MakeHit(*body, from.lerp(to, entry.fraction), entry.normal, entry.fraction * maxDistance));
    }
    // Equal distances fall back to the body id, so that colliders hit at the same point come out
    // in a stable order.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider.body < b.collider.body;
    });
    return hits;
}

std::optional<RaycastHit> PhysicsWorld::ShapeCast(const CollisionShape& shape, Vector3 origin,
                                                  Quaternion rotation, Vector3 direction, float maxDistance,
                                                  const QueryFilter& filter) const {
    if (!CheckConvexShape("ShapeCast", shape, origin, rotation) ||
        !CheckCast("ShapeCast", origin, direction, maxDistance) || maxDistance == 0)
        return std::nullopt;
    const BulletShape sweptShape = MakeBulletShape(shape);
    const btQuaternion orientation = ToBullet(rotation.Normalized());
    const btVector3 unit = ToBullet(direction.Normalized());
    const btTransform from(orientation, ToBullet(origin));
    // Both ends share one orientation, so the shape slides without turning.
    const btTransform to(orientation, ToBullet(origin) + unit * maxDistance);
    ClosestSweep callback(*impl, filter, unit);
    impl->world.convexSweepTest(static_cast<const btConvexShape*>(sweptShape.shape.get()), from, to,
                                callback);
    const PhysicsBody* body = BodyOf(callback.object);
    if (!body) return std::nullopt;
    // The distance is how far the shape's origin travels, not how far away the hit point is. A
    // sphere of radius 1 swept 10 units from x = 0 towards a wall at x = 6 stops at fraction 0.5:
    // distance 5, hit point at x = 6.
    return MakeHit(*body, callback.hitPoint, callback.hitNormal, callback.m_closestHitFraction * maxDistance);
}

// The radius is checked inside ShapeCast, so a bad one is logged under that name.
std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction,
                                                   float maxDistance, const QueryFilter& filter) const {
    return ShapeCast(CollisionShape::Sphere(radius), origin, Quaternion::Identity(), direction, maxDistance,
                     filter);
}

std::optional<RaycastHit> PhysicsWorld::CapsuleCast(Vector3 center, float radius, float height,
                                                    Vector3 direction, float maxDistance,
                                                    const QueryFilter& filter) const {
    // The identity rotation is what keeps the capsule upright.
    return ShapeCast(CollisionShape::Capsule(radius, height), center, Quaternion::Identity(), direction,
                     maxDistance, filter);
}

std::vector<ColliderRef> PhysicsWorld::OverlapSphere(Vector3 center, float radius,
                                                     const QueryFilter& filter) const {
    return OverlapShape(CollisionShape::Sphere(radius), center, Quaternion::Identity(), filter);
}

std::vector<ColliderRef> PhysicsWorld::OverlapShape(const CollisionShape& shape, Vector3 position,
                                                    Quaternion rotation, const QueryFilter& filter) const {
    if (!CheckConvexShape("OverlapShape", shape, position, rotation)) return {};
    std::vector<ColliderRef> found;
    // The map holds one entry per collider, so no duplicates need removing. Depth is ignored here,
    // as touching is enough.
    for (const auto& [object, entry] : CollectContacts(*impl, shape, position, rotation, filter)) {
        if (const PhysicsBody* body = BodyOf(object)) found.push_back(body->Ref());
    }
    SortByBody(found, [](const ColliderRef& ref) { return ref.body; });
    return found;
}

std::vector<Penetration> PhysicsWorld::ComputePenetrations(const CollisionShape& shape, Vector3 position,
                                                           Quaternion rotation,
                                                           const QueryFilter& filter) const {
    if (!CheckConvexShape("ComputePenetrations", shape, position, rotation)) return {};
    std::vector<Penetration> found;
    for (const auto& [object, entry] : CollectContacts(*impl, shape, position, rotation, filter)) {
        const PhysicsBody* body = BodyOf(object);
        // Drops contacts that merely touch or lie slightly apart, so each reported depth is
        // positive. The push points from the collider towards the query shape, the way to move it
        // out.
        if (body && entry.depth > 0) found.push_back({FromBullet(entry.push), entry.depth, body->Ref()});
    }
    SortByBody(found, [](const Penetration& penetration) { return penetration.collider.body; });
    return found;
}

}  // namespace sf
