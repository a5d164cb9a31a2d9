/*
 * Hands out shared triangle meshes by kind and size and recognises them again by address. MeshFor
 * records each new mesh in two maps, one from key to mesh and one from address to key, and
 * Describe trusts an address only when both agree. The table holds no mesh alive; the colliders'
 * shared pointers do.
 */
#include "platform/content/PrimitiveColliderMeshes.h"

#include <map>
#include <mutex>
#include <tuple>

namespace sf {
namespace {

using Key = std::tuple<int, float, float, float>;

struct MeshTable {
    std::mutex mutex;
    std::map<Key, std::weak_ptr<const TriangleMeshData>> meshes;
    // Addresses here are only compared, never followed, since the mesh may be gone.
    std::map<const TriangleMeshData*, PrimitiveMeshKey> keys;
};

MeshTable& Table() {
    static MeshTable table;
    return table;
}

// Drops the entries of meshes no collider holds any more.
void Prune(MeshTable& table) {
    // The caller must hold the table's mutex. Meshes go first, because the second pass drops each
    // address whose key no longer leads to a live mesh at that address.
    for (auto at = table.meshes.begin(); at != table.meshes.end();) {
        if (at->second.expired()) {
            at = table.meshes.erase(at);
        } else {
            ++at;
        }
    }
    std::erase_if(table.keys, [&table](const auto& entry) {
        const PrimitiveMeshKey& key = entry.second;
        const auto found =
            table.meshes.find(Key{static_cast<int>(key.kind), key.size.x, key.size.y, key.size.z});
        return found == table.meshes.end() || found->second.lock().get() != entry.first;
    });
}

}  // namespace

std::shared_ptr<const TriangleMeshData> PrimitiveColliderMeshes::MeshFor(PrimitiveKind kind, Vector3 size) {
    MeshTable& table = Table();
    const std::lock_guard lock(table.mutex);
    const Key key{static_cast<int>(kind), size.x, size.y, size.z};
    if (const auto found = table.meshes.find(key); found != table.meshes.end()) {
        // An expired entry falls through and is rebuilt under the same key.
        if (auto mesh = found->second.lock()) return mesh;
    }
    Prune(table);
    const PrimitiveGeometry geometry = BuildPrimitive(kind, size);
    auto mesh =
        std::make_shared<const TriangleMeshData>(TriangleMeshData{geometry.positions, geometry.indices});
    table.meshes[key] = mesh;
    table.keys[mesh.get()] = PrimitiveMeshKey{kind, size};
    return mesh;
}

std::optional<PrimitiveMeshKey> PrimitiveColliderMeshes::Describe(const TriangleMeshData* mesh) {
    MeshTable& table = Table();
    const std::lock_guard lock(table.mutex);
    const auto found = table.keys.find(mesh);
    if (found == table.keys.end()) return std::nullopt;
    // The address may belong to a newer mesh once the one described is gone.
    const PrimitiveMeshKey& key = found->second;
    const auto live = table.meshes.find(Key{static_cast<int>(key.kind), key.size.x, key.size.y, key.size.z});
    if (live == table.meshes.end() || live->second.lock().get() != mesh) return std::nullopt;
    return key;
}

}  // namespace sf
