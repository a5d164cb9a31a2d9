/*
 * Builds the Bullet collision shape for a CollisionShape, together with the arrays a triangle mesh
 * needs. Bullet keeps pointers to those arrays instead of copying them, so the returned object
 * must live as long as the shape is in use.
 */
#include "platform/physics/PhysicsWorldImpl.h"

namespace sf {

BulletShape MakeBulletShape(const CollisionShape& shape) {
    BulletShape built;
    switch (shape.kind) {
        case CollisionShape::Kind::Box:
            built.shape = std::make_unique<btBoxShape>(ToBullet(shape.halfExtents));
            break;
        case CollisionShape::Kind::Sphere:
            built.shape = std::make_unique<btSphereShape>(shape.radius);
            break;
        case CollisionShape::Kind::Capsule:
            // Bullet's capsule height is the distance between the cap centres.
            built.shape = std::make_unique<btCapsuleShape>(shape.radius, shape.height - 2 * shape.radius);
            break;
        case CollisionShape::Kind::TriangleMesh: {
            for (const Vector3& vertex : shape.mesh->vertices) {
                built.vertices.insert(built.vertices.end(), {vertex.x, vertex.y, vertex.z});
            }
            built.indices.assign(shape.mesh->indices.begin(), shape.mesh->indices.end());
            // The vertex and index vectors must be complete before this, since a later
            // reallocation would leave Bullet with dangling pointers. Strides are in bytes, and 36
            // indices make 12 triangles.
            built.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                int(built.indices.size() / 3), built.indices.data(), int(3 * sizeof(int)),
                int(shape.mesh->vertices.size()), built.vertices.data(), int(3 * sizeof(btScalar)));
            built.shape = std::make_unique<btBvhTriangleMeshShape>(built.meshInterface.get(), true);
            break;
        }
    }
    return built;
}

}  // namespace sf
