// Inside of PhysicsWorld: the Bullet objects behind each body and the world.
// Private to this folder; nothing outside the physics layer includes Bullet.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/ContactTracker.h"
#include "platform/physics/PhysicsWorld.h"

namespace sf {

inline btVector3 ToBullet(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBullet(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quaternion FromBullet(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

// Bullet's form of a CollisionShape, with the mesh arrays it points into.
struct BulletShape {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btCollisionShape> shape;
};

// Builds the shape of a validated description.
BulletShape MakeBulletShape(const CollisionShape& shape);

struct PhysicsBody {
    BodyId id = BodyId::None;
    BodyType type = BodyType::Static;
    int layer = 0;
    std::string tag;
    std::uint64_t userHandle = 0;
    bool isTrigger = false;
    std::uint64_t group = 0;
    bool isEnabled = true;
    bool isRemovalPending = false;
    bool usesGravity = true;
    BulletShape shape;
    std::unique_ptr<btDefaultMotionState> motionState;  // kinematic bodies only
    std::unique_ptr<btRigidBody> rigidBody;

    ColliderRef Ref() const { return {id, userHandle, layer, tag, isTrigger}; }
};

inline PhysicsBody* BodyOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}

// Broadphase pairing: the layer matrix, and no work for pairs that can neither
// move each other nor report anything.
class LayerPairFilter : public btOverlapFilterCallback {
public:
    explicit LayerPairFilter(const CollisionMatrix& matrix) : matrix(matrix) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const CollisionMatrix& matrix;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Null for unknown, removed or removal-pending bodies; logs with `operation`.
    PhysicsBody* Find(BodyId body, const char* operation) const;
    PhysicsBody* FindDynamic(BodyId body, const char* operation) const;
    void RemoveNow(PhysicsBody& body);
    void WakeTouching(const btCollisionObject& object);
    std::vector<ObservedContact> ObserveContacts() const;
    void Dispatch(const std::vector<TrackedContactEvent>& events);
    bool Accepts(const btCollisionObject* object, const QueryFilter& filter) const;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    CollisionMatrix matrix;
    LayerPairFilter pairFilter{matrix};
    std::map<BodyId, std::unique_ptr<PhysicsBody>> bodies;
    std::uint64_t nextId = 1;
    ContactListener* listener = nullptr;
    ContactTracker tracker;
    bool isDispatching = false;
    std::vector<BodyId> pendingRemovals;
};

}  // namespace sf
