/*
 * Proves a raw Detour tile consistent in stages, each resting on the ones before it. The header
 * comes first because its counts size everything else. The array offsets are then recomputed in
 * Detour's own layout order and must end exactly at the blob's size, and after that vertices,
 * polygons, detail triangles and bounding-volume nodes are read and checked. The first test that
 * fails returns its message, so an empty string means the tile passed them all.
 */
#include "platform/navigation/DetourTileCheck.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace sf {
namespace {

// No tile we bake comes near these; they keep the size arithmetic far from overflow.
constexpr int kMaxCount = 1 << 20;
// Coordinates stay far inside the range where Detour's squared distances stay finite
// (an infinite distance leaves its closest-edge search without an edge to return).
constexpr float kMaxCoordinate = 1e6f;
// A detail triangle's fourth byte holds two flag bits per edge; the low one marks the polygon's outline.
constexpr std::uint8_t kAnyOutlineEdge =
    DT_DETAIL_EDGE_BOUNDARY | (DT_DETAIL_EDGE_BOUNDARY << 2) | (DT_DETAIL_EDGE_BOUNDARY << 4);

// Rounds up to a multiple of four, the padding Detour gives each array in a tile: 5 becomes 8, and
// 8 stays 8.
std::uint64_t Aligned(std::uint64_t size) { return (size + 3) & ~std::uint64_t{3}; }

// Copies the value out because the byte pointer may not be aligned for T, which would make a cast
// undefined. There is no bounds check here: the caller must already know that offset + sizeof(T)
// lies inside the blob.
template <class T>
T ReadAt(const std::uint8_t* data, std::uint64_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

bool IsCoordinate(float value) { return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate; }

bool AreCoordinates(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!IsCoordinate(values[i])) return false;
    }
    return true;
}

// The count is in floats, not vertices, so callers pass three per vertex.
bool AreCoordinatesAt(const std::uint8_t* data, std::uint64_t offset, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!IsCoordinate(ReadAt<float>(data, offset + i * sizeof(float)))) return false;
    }
    return true;
}

}  // namespace

std::string CheckDetourTile(const std::uint8_t* data, std::size_t size, const DetourTileLimits& limits) {
    if (size < sizeof(dtMeshHeader)) return "tile shorter than its header";
    const auto header = ReadAt<dtMeshHeader>(data, 0);
    if (header.magic != DT_NAVMESH_MAGIC) return "tile has the wrong magic";
    if (header.version != DT_NAVMESH_VERSION) return "tile has the wrong version";
    if (header.x != limits.x || header.y != limits.y || header.layer != 0)
        return "tile sits at the wrong place";
    // This has to come before the offset arithmetic, where a negative count cast to 64 bits would
    // turn into an enormous size.
    for (const int count :
         {header.polyCount, header.vertCount, header.maxLinkCount, header.detailMeshCount,
          header.detailVertCount, header.detailTriCount, header.bvNodeCount, header.offMeshConCount}) {
        if (count < 0 || count > kMaxCount) return "tile has a count out of range";
    }
    if (header.polyCount < 1 || header.polyCount > limits.maxPolysPerTile)
        return "tile has too many polygons";
    // Detour builds its link free list from the last link down, so it needs one.
    if (header.maxLinkCount < 1) return "tile has no links";
    // Without off-mesh links the ground polygons fill the whole polygon array, so the off-mesh
    // base must equal the polygon count.
    if (header.offMeshConCount != 0 || header.offMeshBase != header.polyCount)
        return "tile has off-mesh links";
    // Detail meshes are looked up by polygon index, here and in Detour, so there must be one for
    // each polygon.
    if (header.detailMeshCount != header.polyCount) return "tile's detail meshes do not match its polygons";
    if (!AreCoordinates(header.bmin, 3) || !AreCoordinates(header.bmax, 3) ||
        !IsCoordinate(header.walkableHeight) || !IsCoordinate(header.walkableRadius) ||
        !IsCoordinate(header.walkableClimb) || !IsCoordinate(header.bvQuantFactor) ||
        header.bvQuantFactor <= 0)
        return "tile has a number out of range";
    // Queries quantise points inside the bounds to 16 bits.
    for (int axis = 0; axis < 3; ++axis) {
        const float extent = header.bmax[axis] - header.bmin[axis];
        // An extent of 25.6 with a factor of 5 quantises to 128, well within range. A negative
        // extent means the minimum lies above the maximum.
        if (extent < 0 || extent * header.bvQuantFactor > 65535) return "tile has bounds out of range";
    }

    // Each offset is the previous one plus that array's padded size, in the order vertices,
    // polygons, links, detail meshes, detail vertices, detail triangles, bounding-volume nodes.
    // Changing the order would make all later reads land in the wrong array.
    const std::uint64_t vertsAt = Aligned(sizeof(dtMeshHeader));
    const std::uint64_t polysAt = vertsAt + Aligned(sizeof(float) * 3 * std::uint64_t(header.vertCount));
    const std::uint64_t linksAt = polysAt + Aligned(sizeof(dtPoly) * std::uint64_t(header.polyCount));
    const std::uint64_t detailAt = linksAt + Aligned(sizeof(dtLink) * std::uint64_t(header.maxLinkCount));
    const std::uint64_t detailVertsAt =
        detailAt + Aligned(sizeof(dtPolyDetail) * std::uint64_t(header.detailMeshCount));
    const std::uint64_t detailTrisAt =
        detailVertsAt + Aligned(sizeof(float) * 3 * std::uint64_t(header.detailVertCount));
    const std::uint64_t bvAt = detailTrisAt + Aligned(4 * std::uint64_t(header.detailTriCount));
    const std::uint64_t offMeshAt = bvAt + Aligned(sizeof(dtBVNode) * std::uint64_t(header.bvNodeCount));
    // With no off-mesh links, the place where they would start is also the end of the tile. This
    // equality is what keeps the reads below inside the blob as long as their index is below its
    // count.
    if (offMeshAt != size) return "tile size does not match its counts";

    if (!AreCoordinatesAt(data, vertsAt, 3 * std::uint64_t(header.vertCount)) ||
        !AreCoordinatesAt(data, detailVertsAt, 3 * std::uint64_t(header.detailVertCount)))
        return "tile has a vertex out of range";

    for (int i = 0; i < header.polyCount; ++i) {
        const auto poly = ReadAt<dtPoly>(data, polysAt + sizeof(dtPoly) * std::uint64_t(i));
        if (poly.getType() != DT_POLYTYPE_GROUND) return "tile has a polygon of an unknown type";
        // The upper bound also protects the corner loop below, which indexes the fixed-size verts
        // and neis arrays.
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return "tile has a polygon with a bad corner count";
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= header.vertCount) return "tile has a polygon corner out of range";
            // An inner neighbour is stored as its index plus one, with 0 for no neighbour, so a
            // value equal to polyCount is still valid. With DT_EXT_LINK set, the low byte is a
            // side from 0 to 7 instead: 0x8004 passes and 0x8008 does not.
            const unsigned short neighbour = poly.neis[j];
            if (neighbour & DT_EXT_LINK) {
                if ((neighbour & 0x7f00) != 0 || (neighbour & 0xff) > 7) return "tile has a bad outer edge";
            } else if (neighbour > header.polyCount) {
                return "tile has a neighbour out of range";
            }
        }
        const auto detail = ReadAt<dtPolyDetail>(data, detailAt + sizeof(dtPolyDetail) * std::uint64_t(i));
        // The sums are made in 64 bits because a 32-bit base of 4294967295 plus 1 would wrap to 0
        // and pass.
        if (std::uint64_t(detail.vertBase) + detail.vertCount > std::uint64_t(header.detailVertCount) ||
            std::uint64_t(detail.triBase) + detail.triCount > std::uint64_t(header.detailTriCount))
            return "tile has a detail mesh out of range";
        // Detour's closest-point search assumes every polygon has a detail triangle.
        if (detail.triCount == 0) return "tile has a polygon without detail triangles";
        bool hasOutline = false;
        for (int t = 0; t < detail.triCount; ++t) {
            // Four bytes per triangle: three corners and the edge flags. Corners below
            // poly.vertCount name the polygon's own vertices and higher ones its detail vertices,
            // so 5 corners and 2 detail vertices allow 0 to 6.
            const std::uint8_t* corners = data + detailTrisAt + 4 * (std::uint64_t(detail.triBase) + t);
            for (int k = 0; k < 3; ++k) {
                if (corners[k] >= poly.vertCount + detail.vertCount)
                    return "tile has a detail triangle out of range";
            }
            hasOutline = hasOutline || (corners[3] & kAnyOutlineEdge) != 0;
        }
        // ... and that at least one detail edge lies on the polygon's outline.
        if (!hasOutline) return "tile has a polygon whose detail mesh has no outline";
    }

    for (int n = 0; n < header.bvNodeCount; ++n) {
        const auto node = ReadAt<dtBVNode>(data, bvAt + sizeof(dtBVNode) * std::uint64_t(n));
        // A node with i of 0 or more is a leaf holding a polygon index. A negative i says how many
        // nodes to skip when the box is missed. Landing exactly on the end is allowed: of 10
        // nodes, node 7 may hold -3 but not -4. Widening before the negation avoids overflow for
        // the smallest int.
        if (node.i >= 0) {
            if (node.i >= header.polyCount) return "tile has a bounding volume out of range";
        } else if (-std::int64_t(node.i) > std::int64_t(header.bvNodeCount) - n) {
            return "tile has a bounding volume jump out of range";
        }
    }
    return {};
}

}  // namespace sf
