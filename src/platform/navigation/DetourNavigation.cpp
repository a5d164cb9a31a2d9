#include "platform/navigation/DetourNavigation.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/navigation/DetourTileCheck.h"

namespace sf {
namespace {

constexpr int kMaxSearchNodes = 16384;
constexpr int kMaxPathPolygons = 4096;
constexpr int kMaxCorners = 256;

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

struct DetourNavigation::Parts {
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh{dtAllocNavMesh()};
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query{dtAllocNavMeshQuery()};
    dtQueryFilter filter;
    // How far from the surface a path's ends may be: about an agent across and up.
    float snapExtents[3] = {2, 2, 2};
    float maxSampleDistance = 0;
    int polygons = 0;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolygons);

    // Walks the segment start..end in the ground plane from polygon to neighbouring
    // polygon, the way Detour's raycast does, but visiting at most every polygon once
    // more than there are: on a sound mesh a ray never enters a polygon twice, and a
    // damaged one must not keep it walking in circles. True when the end is reached;
    // else `t` is where the segment left the surface and `last` the polygon it left.
    bool WalkRay(dtPolyRef ref, const float* start, const float* end, float& t, dtPolyRef& last) const {
        for (int visits = 0; ref && visits <= polygons; ++visits) {
            last = ref;
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly))) return false;
            float corners[DT_VERTS_PER_POLYGON * 3];
            for (int i = 0; i < poly->vertCount; ++i)
                dtVcopy(&corners[i * 3], &tile->verts[poly->verts[i] * 3]);
            float tmin = 0, tmax = 0;
            int edgeIn = -1, edgeOut = -1;
            if (!dtIntersectSegmentPoly2D(start, end, corners, poly->vertCount, tmin, tmax, edgeIn, edgeOut))
                return false;
            t = std::max(t, tmax);
            if (edgeOut == -1) return true;  // the end lies inside this polygon
            ref = NextAcross(tile, poly, edgeOut, start, end, tmax);
        }
        return false;
    }

    // The polygon behind `edge` where the segment crosses it at `tmax`, or 0 at the surface's edge.
    dtPolyRef NextAcross(const dtMeshTile* tile, const dtPoly* poly, int edge, const float* start,
                         const float* end, float tmax) const {
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            const dtLink& link = tile->links[i];
            if (link.edge != edge || !link.ref) continue;
            const dtMeshTile* nextTile = nullptr;
            const dtPoly* nextPoly = nullptr;
            if (dtStatusFailed(mesh->getTileAndPolyByRef(link.ref, &nextTile, &nextPoly)) ||
                (nextPoly->flags & filter.getIncludeFlags()) == 0 ||
                (nextPoly->flags & filter.getExcludeFlags()) != 0)
                continue;
            // Inside a tile, or across a whole tile edge: the neighbour. Part of a tile edge: only where
            // crossed.
            if (link.side == 0xff || (link.bmin == 0 && link.bmax == 255)) return link.ref;
            const float* left = &tile->verts[poly->verts[link.edge] * 3];
            const float* right = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
            const int axis = (link.side == 0 || link.side == 4)   ? 2
                             : (link.side == 2 || link.side == 6) ? 0
                                                                  : -1;
            if (axis < 0) continue;
            float low = left[axis] + (right[axis] - left[axis]) * (link.bmin / 255.0f);
            float high = left[axis] + (right[axis] - left[axis]) * (link.bmax / 255.0f);
            if (low > high) std::swap(low, high);
            const float crossing = start[axis] + (end[axis] - start[axis]) * tmax;
            if (crossing >= low && crossing <= high) return link.ref;
        }
        return 0;
    }

    // The polygon under or nearest to `point` within `extents`, with the point on it.
    dtPolyRef Nearest(Vector3 point, const float* extents, float* onSurface) const {
        const float at[3] = {point.x, point.y, point.z};
        dtPolyRef ref = 0;
        if (dtStatusFailed(query->findNearestPoly(at, extents, &filter, &ref, onSurface))) return 0;
        return ref;
    }
};

DetourNavigation::DetourNavigation() : parts(std::make_unique<Parts>()) {}
DetourNavigation::~DetourNavigation() = default;

std::unique_ptr<DetourNavigation> DetourNavigation::Create(const NavMeshData& mesh, std::string* error) {
    const auto fail = [error](std::string reason) -> std::unique_ptr<DetourNavigation> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    std::unique_ptr<DetourNavigation> navigation(new DetourNavigation());
    Parts& parts = *navigation->parts;
    if (!parts.mesh || !parts.query) return fail("out of memory");
    dtNavMeshParams params{};
    std::memcpy(params.orig, mesh.origin, sizeof params.orig);
    params.tileWidth = mesh.tileWidth;
    params.tileHeight = mesh.tileHeight;
    params.maxTiles = mesh.maxTiles;
    params.maxPolys = mesh.maxPolysPerTile;
    if (dtStatusFailed(parts.mesh->init(&params))) return fail("bad tile grid");
    float agentHeight = 0, agentRadius = 0;
    for (const NavMeshTileData& tile : mesh.tiles) {
        if (const std::string problem =
                CheckDetourTile(tile.bytes.data(), tile.bytes.size(), {tile.x, tile.y, mesh.maxPolysPerTile});
            !problem.empty())
            return fail("tile " + std::to_string(tile.x) + "," + std::to_string(tile.y) + ": " + problem);
        // Detour keeps the tile and frees it with dtFree.
        auto* data = static_cast<unsigned char*>(dtAlloc(tile.bytes.size(), DT_ALLOC_PERM));
        if (!data) return fail("out of memory");
        std::memcpy(data, tile.bytes.data(), tile.bytes.size());
        if (dtStatusFailed(parts.mesh->addTile(data, static_cast<int>(tile.bytes.size()), DT_TILE_FREE_DATA,
                                               0, nullptr))) {
            dtFree(data);
            return fail("tile " + std::to_string(tile.x) + "," + std::to_string(tile.y) +
                        " does not fit the grid");
        }
        const auto* header = reinterpret_cast<const dtMeshHeader*>(data);
        parts.polygons += header->polyCount;
        agentHeight = std::max(agentHeight, header->walkableHeight);
        agentRadius = std::max(agentRadius, header->walkableRadius);
    }
    if (dtStatusFailed(parts.query->init(parts.mesh.get(), kMaxSearchNodes)))
        return fail("query init failed");
    parts.filter.setIncludeFlags(0xffff);
    parts.filter.setExcludeFlags(0);
    const float across = std::clamp(1 + agentRadius * 2, 1.0f, 4.0f);
    const float up = std::clamp(agentHeight, 1.0f, 4.0f);
    parts.snapExtents[0] = parts.snapExtents[2] = across;
    parts.snapExtents[1] = up;
    parts.maxSampleDistance = 128 * std::min(mesh.tileWidth, mesh.tileHeight);
    return navigation;
}

int DetourNavigation::tileCount() const {
    const dtNavMesh& mesh = *parts->mesh;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) ++count;
    }
    return count;
}

int DetourNavigation::polygonCount() const { return parts->polygons; }

bool DetourNavigation::CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) {
    path.ClearCorners();
    if (!source.IsFinite() || !target.IsFinite()) return false;
    float start[3], end[3];
    const dtPolyRef startRef = parts->Nearest(source, parts->snapExtents, start);
    const dtPolyRef endRef = parts->Nearest(target, parts->snapExtents, end);
    if (!startRef || !endRef) return false;

    int polygonCount = 0;
    const dtStatus found = parts->query->findPath(startRef, endRef, start, end, &parts->filter,
                                                  parts->path.data(), &polygonCount, kMaxPathPolygons);
    if (dtStatusFailed(found) || polygonCount == 0) return false;
    const dtPolyRef last = parts->path[static_cast<std::size_t>(polygonCount - 1)];
    bool isPartial = last != endRef;
    if (isPartial) {
        // Walk to the point of the last reachable polygon nearest to the target.
        float nearest[3];
        if (dtStatusFailed(parts->query->closestPointOnPoly(last, end, nearest, nullptr))) return false;
        dtVcopy(end, nearest);
    }
    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    const dtStatus pulled =
        parts->query->findStraightPath(start, end, parts->path.data(), polygonCount, corners, nullptr,
                                       nullptr, &cornerCount, kMaxCorners, 0);
    if (dtStatusFailed(pulled) || cornerCount == 0) return false;
    // A corner list cut short by its buffer does not reach the end.
    if (dtStatusDetail(pulled, DT_BUFFER_TOO_SMALL)) isPartial = true;
    path.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(ToVector(&corners[i * 3]));
    path.status = isPartial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

std::optional<NavMeshHit> DetourNavigation::SamplePosition(Vector3 position, float maxDistance) {
    if (!position.IsFinite() || !std::isfinite(maxDistance) || maxDistance <= 0) return std::nullopt;
    // Detour visits every grid cell the search box covers; past a few hundred cells across, nothing nearer is
    // left.
    maxDistance = std::min(maxDistance, parts->maxSampleDistance);
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    float onSurface[3];
    if (!parts->Nearest(position, extents, onSurface)) return std::nullopt;
    NavMeshHit hit;
    hit.position = ToVector(onSurface);
    hit.distance = Distance(position, hit.position);
    if (hit.distance > maxDistance) return std::nullopt;
    hit.hit = true;
    return hit;
}

std::optional<NavMeshHit> DetourNavigation::Raycast(Vector3 source, Vector3 target) {
    if (!source.IsFinite() || !target.IsFinite()) return std::nullopt;
    float start[3];
    const dtPolyRef startRef = parts->Nearest(source, parts->snapExtents, start);
    if (!startRef) return std::nullopt;
    const float end[3] = {target.x, target.y, target.z};
    float t = 0;
    dtPolyRef last = startRef;
    const bool reached = parts->WalkRay(startRef, start, end, t, last);
    NavMeshHit hit;
    hit.hit = !reached;
    float point[3];
    dtVlerp(point, start, end, reached ? 1.0f : t);
    // The walk runs in the ground plane; put the stop point on the surface it crossed last.
    float height = 0;
    if (dtStatusSucceed(parts->query->getPolyHeight(last, point, &height))) point[1] = height;
    hit.position = ToVector(point);
    hit.distance = Distance(ToVector(start), hit.position);
    return hit;
}

}  // namespace sf
