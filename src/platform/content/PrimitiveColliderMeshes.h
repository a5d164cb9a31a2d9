// Triangle meshes for colliders shaped like the renderer's wedges and
// cylinders, built from the same primitive geometry so what a player sees is
// what stops them. One mesh is shared by every collider of the same kind and
// size while any of them lives, and a mesh made here can be told apart again
// (kind and size), so a template override can change one field of it.
#pragma once

#include <memory>
#include <optional>

#include "base/Math.h"
#include "platform/graphics/PrimitiveMesh.h"
#include "platform/physics/CollisionShape.h"

namespace sf {

struct PrimitiveMeshKey {
    PrimitiveKind kind = PrimitiveKind::Box;
    Vector3 size;
};

class PrimitiveColliderMeshes {
public:
    // The mesh of a primitive of this kind and full size (each part finite and positive).
    static std::shared_ptr<const TriangleMeshData> MeshFor(PrimitiveKind kind, Vector3 size);
    // The kind and size a mesh was made for, or nothing when it was not made here.
    static std::optional<PrimitiveMeshKey> Describe(const TriangleMeshData* mesh);
};

}  // namespace sf
