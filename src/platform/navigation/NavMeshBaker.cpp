/*
 * Turns world triangles into Detour tiles by running the Recast pipeline once per grid cell.
 * BakeNavMesh checks its input, sizes the grid, copies each triangle into the job of every tile it
 * can affect, and lets threads claim jobs through an atomic counter. Geometry and settings are
 * only read while the threads run, and each job has its own outcome slot, so results are collected
 * in grid order after the join. One failed tile fails the whole bake, while a tile with nothing
 * walkable is left out.
 */
#include "platform/navigation/NavMeshBaker.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace sf {
namespace {

// The polygon flag every walkable polygon carries; queries include it.
constexpr unsigned short kWalkableFlag = 1;
// 32-bit polygon references: tile and polygon bits share 22 bits (the rest is the salt).
constexpr int kReferenceBits = 22;

// Recast objects must go back through Recast's own free functions. These deleters let unique_ptr
// do that on each early return in Bake.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// A value that is already a power of two is kept: 128 stays 128, 144 becomes 256, and 1 or less
// gives 1.
int NextPowerOfTwo(int value) {
    int power = 1;
    while (power < value) power <<= 1;
    return power;
}

// Expects a power of two and returns its exponent, the bits needed to number that many items: 256
// gives 8, and 1 gives 0.
int BitsOf(int powerOfTwo) {
    int bits = 0;
    while ((1 << bits) < powerOfTwo) ++bits;
    return bits;
}

// The two lists run in parallel: areas[i] belongs to the three indices starting at triangles[3 *
// i]. Bake takes its triangle count from areas, so both must grow together.
struct TileJob {
    int x = 0, y = 0;
    std::vector<int> triangles;        // three vertex indices each
    std::vector<unsigned char> areas;  // one per triangle
};

// Has three states: an error, bytes with their polygon count, or neither when the tile holds
// nothing to walk on.
struct TileOutcome {
    std::vector<std::uint8_t> bytes;  // empty: nothing walkable in the tile
    int polygons = 0;
    std::string error;
};

// Holds the configuration common to all tiles. Bake is const and changes only local copies, so one
// instance serves several threads at once. The geometry is kept by reference and must outlive the
// baker.
class TileBaker {
public:
    TileBaker(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings, const float* worldMin,
              const float* worldMax)
        : geometry(geometry) {
        config.cs = settings.cellSize;
        config.ch = settings.cellHeight;
        config.walkableSlopeAngle = settings.agentMaxSlope;
        // Height and radius round up and climb rounds down, so the voxel agent is never more
        // capable than the real one: a climb of 0.45 with cells of 0.1 becomes 4 cells, not 5.
        config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
        config.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / config.ch));
        config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
        config.maxEdgeLen = static_cast<int>(12 / config.cs);
        config.maxSimplificationError = 1.3f;
        // Region sizes count cells, not world units: 64 cells of 0.2 by 0.2 cover 2.56 square
        // units.
        config.minRegionArea = 8 * 8;
        config.mergeRegionArea = 20 * 20;
        config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        config.tileSize = settings.tileCells;
        // The border must exceed the erosion radius, or the tile's artificial rim would be eroded
        // as if it were a wall and leave gaps between tiles. A radius of 2 cells gives a border of
        // 5 and a heightfield 128 + 10 = 138 cells wide.
        config.borderSize = config.walkableRadius + 3;
        config.width = config.tileSize + config.borderSize * 2;
        config.height = config.width;
        config.detailSampleDist = config.cs * 6;
        config.detailSampleMaxError = config.ch;
        // These are the bounds of the whole world. Bake replaces x and z for its tile but keeps
        // the height range.
        rcVcopy(config.bmin, worldMin);
        rcVcopy(config.bmax, worldMax);
        agentHeight = settings.agentHeight;
        agentRadius = settings.agentRadius;
        agentClimb = settings.agentClimb;
    }

    const rcConfig& baseConfig() const { return config; }

    TileOutcome Bake(const TileJob& job) const {
        TileOutcome outcome;
        rcContext context(false);
        rcConfig tile = config;
        const float tileWorld = static_cast<float>(config.tileSize) * config.cs;
        const float border = static_cast<float>(config.borderSize) * config.cs;
        // The grid's y runs along world z. With tiles of 25.6 and a border of 1, the tile at x = 1
        // spans 24.6 to 52.2 from the world's minimum, overlapping its neighbours by the border.
        tile.bmin[0] = config.bmin[0] + static_cast<float>(job.x) * tileWorld - border;
        tile.bmin[2] = config.bmin[2] + static_cast<float>(job.y) * tileWorld - border;
        tile.bmax[0] = config.bmin[0] + static_cast<float>(job.x + 1) * tileWorld + border;
        tile.bmax[2] = config.bmin[2] + static_cast<float>(job.y + 1) * tileWorld + border;

        std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
        if (!solid || !rcCreateHeightfield(&context, *solid, tile.width, tile.height, tile.bmin, tile.bmax,
                                           tile.cs, tile.ch))
            return Failed(job, "heightfield");
        const int triangleCount = static_cast<int>(job.areas.size());
        if (!rcRasterizeTriangles(&context, geometry.vertices.data(), geometry.vertexCount(),
                                  job.triangles.data(), job.areas.data(), triangleCount, *solid,
                                  tile.walkableClimb))
            return Failed(job, "rasterising");
        // Order matters: the first filter can make low obstacles within climbing height walkable
        // again, and the next two then remove ledges and spans without head room, including any
        // the first one restored.
        rcFilterLowHangingWalkableObstacles(&context, tile.walkableClimb, *solid);
        rcFilterLedgeSpans(&context, tile.walkableHeight, tile.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&context, tile.walkableHeight, *solid);

        std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact(rcAllocCompactHeightfield());
        if (!compact ||
            !rcBuildCompactHeightfield(&context, tile.walkableHeight, tile.walkableClimb, *solid, *compact))
            return Failed(job, "compact heightfield");
        // The compact form replaces the solid one from here on. Freeing it now lowers peak memory
        // while several tiles bake at once.
        solid.reset();
        // Erosion comes first so that regions are grown on ground where the agent's centre fits.
        // The distance field must exist before rcBuildRegions, which floods outward from its
        // highest values.
        if (!rcErodeWalkableArea(&context, tile.walkableRadius, *compact)) return Failed(job, "erosion");
        if (!rcBuildDistanceField(&context, *compact)) return Failed(job, "distance field");
        if (!rcBuildRegions(&context, *compact, tile.borderSize, tile.minRegionArea, tile.mergeRegionArea))
            return Failed(job, "regions");

        std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
        if (!contours ||
            !rcBuildContours(&context, *compact, tile.maxSimplificationError, tile.maxEdgeLen, *contours))
            return Failed(job, "contours");
        // No contours means no walkable ground, which is not a failure: the outcome goes back with
        // neither bytes nor error.
        if (contours->nconts == 0) return outcome;
        std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polygons(rcAllocPolyMesh());
        if (!polygons || !rcBuildPolyMesh(&context, *contours, tile.maxVertsPerPoly, *polygons))
            return Failed(job, "polygons");
        std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
        if (!detail || !rcBuildPolyMeshDetail(&context, *polygons, *compact, tile.detailSampleDist,
                                              tile.detailSampleMaxError, *detail))
            return Failed(job, "detail mesh");
        if (polygons->npolys == 0) return outcome;
        // Detour stores vertex indices in 16 bits, and 0xffff is reserved as the null index.
        if (polygons->nverts >= 0xffff) return Failed(job, "too many vertices in one tile");
        // Recast leaves the flags to its user. A polygon with flags 0 matches no include mask, so
        // queries would pass over it.
        for (int i = 0; i < polygons->npolys; ++i) {
            polygons->flags[i] = polygons->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
        }

        dtNavMeshCreateParams params{};
        params.verts = polygons->verts;
        params.vertCount = polygons->nverts;
        params.polys = polygons->polys;
        params.polyAreas = polygons->areas;
        params.polyFlags = polygons->flags;
        params.polyCount = polygons->npolys;
        params.nvp = polygons->nvp;
        params.detailMeshes = detail->meshes;
        params.detailVerts = detail->verts;
        params.detailVertsCount = detail->nverts;
        params.detailTris = detail->tris;
        params.detailTriCount = detail->ntris;
        // Detour wants these in world units, hence the original settings and not the rounded cell
        // counts in config.
        params.walkableHeight = agentHeight;
        params.walkableRadius = agentRadius;
        params.walkableClimb = agentClimb;
        params.tileX = job.x;
        params.tileY = job.y;
        params.tileLayer = 0;
        // Recast already took the border off these bounds when it built the contours, so they
        // describe the tile proper and meet those of its neighbours.
        rcVcopy(params.bmin, polygons->bmin);
        rcVcopy(params.bmax, polygons->bmax);
        params.cs = tile.cs;
        params.ch = tile.ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) return Failed(job, "Detour tile data");
        // The buffer comes from Detour's allocator, so it is copied into the vector and released
        // with dtFree.
        outcome.bytes.assign(data, data + size);
        dtFree(data);
        outcome.polygons = polygons->npolys;
        return outcome;
    }

private:
    // Fills in only the error, which makes BakeNavMesh give up on the mesh, for example "tile 3,4:
    // regions failed".
    static TileOutcome Failed(const TileJob& job, const char* step) {
        TileOutcome outcome;
        outcome.error = std::string("tile ") + std::to_string(job.x) + "," + std::to_string(job.y) + ": " +
                        step + " failed";
        return outcome;
    }

    const NavMeshGeometry& geometry;
    rcConfig config{};
    float agentHeight = 0, agentRadius = 0, agentClimb = 0;
};

}  // namespace

NavMeshBakeResult BakeNavMesh(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings,
                              int workers) {
    NavMeshBakeResult result;
    if (const std::string problem = settings.Validate(); !problem.empty()) {
        result.error = "bad settings: " + problem;
        return result;
    }
    if (geometry.empty()) {
        result.error = "no walkable solids";
        return result;
    }
    // A NaN or infinity would reach the float-to-int conversions of the grid arithmetic, where the
    // result is undefined.
    for (const float value : geometry.vertices) {
        if (!std::isfinite(value)) {
            result.error = "a solid has a vertex that is not a finite number";
            return result;
        }
    }
    float worldMin[3], worldMax[3];
    rcCalcBounds(geometry.vertices.data(), geometry.vertexCount(), worldMin, worldMax);
    // Climbable steps and the agent's head room sit above the highest solid.
    worldMax[1] += settings.agentHeight;
    // One extra cell below keeps the lowest solid off the very bottom of the voxel volume.
    worldMin[1] -= settings.cellHeight;

    const TileBaker baker(geometry, settings, worldMin, worldMax);
    const rcConfig& config = baker.baseConfig();
    const float tileWorld = static_cast<float>(config.tileSize) * config.cs;
    // At least one tile is needed even when all the geometry lies in a plane of constant x or z.
    // An extent of 300 with tiles of 25.6 gives 11.7, so 12 tiles.
    const int gridWidth = std::max(1, static_cast<int>(std::ceil((worldMax[0] - worldMin[0]) / tileWorld)));
    const int gridHeight = std::max(1, static_cast<int>(std::ceil((worldMax[2] - worldMin[2]) / tileWorld)));
    const int tileCount = gridWidth * gridHeight;
    // Tile and polygon numbers share the reference bits. A grid of 12 x 12 has 144 tiles, rounded
    // to 256 or 8 bits, which leaves 14 bits for polygons. The limit below keeps at least 8 for
    // them.
    const int tileBits = BitsOf(NextPowerOfTwo(tileCount));
    if (gridWidth > 4096 || gridHeight > 4096 || tileBits > kReferenceBits - 8) {
        result.error = "the map is too large for its cell size (" + std::to_string(gridWidth) + " x " +
                       std::to_string(gridHeight) + " tiles)";
        return result;
    }

    // Each triangle goes to every tile its footprint (plus the tile border) touches.
    std::vector<unsigned char> areas(static_cast<std::size_t>(geometry.triangleCount()), 0);
    {
        rcContext context(false);
        // Slope does not depend on the tile, so it is judged once for all triangles. Those too
        // steep keep area 0 but are still handed to the tiles, because walls have to block the
        // agent.
        rcMarkWalkableTriangles(&context, settings.agentMaxSlope, geometry.vertices.data(),
                                geometry.vertexCount(), geometry.triangles.data(), geometry.triangleCount(),
                                areas.data());
    }
    std::vector<TileJob> jobs(static_cast<std::size_t>(tileCount));
    for (int y = 0; y < gridHeight; ++y) {
        for (int x = 0; x < gridWidth; ++x) {
            jobs[static_cast<std::size_t>(y * gridWidth + x)].x = x;
            jobs[static_cast<std::size_t>(y * gridWidth + x)].y = y;
        }
    }
    // Must match the border Bake adds around a tile, or triangles in that margin would be missing
    // from its heightfield.
    const float border = static_cast<float>(config.borderSize) * config.cs;
    // The clamp brings footprints that the border pushes past the grid's rim back to the outermost
    // tile, so -1 becomes 0.
    const auto tileIndex = [&](float world, float origin, int count) {
        return std::clamp(static_cast<int>(std::floor((world - origin) / tileWorld)), 0, count - 1);
    };
    for (int t = 0; t < geometry.triangleCount(); ++t) {
        // Low starts at the world's maximum and high at its minimum, so the first corner replaces
        // both.
        float low[2] = {worldMax[0], worldMax[2]}, high[2] = {worldMin[0], worldMin[2]};
        for (int corner = 0; corner < 3; ++corner) {
            const float* v =
                &geometry.vertices[static_cast<std::size_t>(geometry.triangles[t * 3 + corner]) * 3];
            low[0] = std::min(low[0], v[0]);
            high[0] = std::max(high[0], v[0]);
            low[1] = std::min(low[1], v[2]);
            high[1] = std::max(high[1], v[2]);
        }
        // With tiles of 25.6 and a border of 1, a triangle from 25.0 to 25.2 covers 24.0 to 26.2
        // once widened, so it goes to tiles 0 and 1 although it lies wholly in tile 0.
        const int x0 = tileIndex(low[0] - border, worldMin[0], gridWidth);
        const int x1 = tileIndex(high[0] + border, worldMin[0], gridWidth);
        const int y0 = tileIndex(low[1] - border, worldMin[2], gridHeight);
        const int y1 = tileIndex(high[1] + border, worldMin[2], gridHeight);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                TileJob& job = jobs[static_cast<std::size_t>(y * gridWidth + x)];
                job.triangles.insert(job.triangles.end(),
                                     &geometry.triangles[static_cast<std::size_t>(t) * 3],
                                     &geometry.triangles[static_cast<std::size_t>(t) * 3] + 3);
                job.areas.push_back(areas[static_cast<std::size_t>(t)]);
            }
        }
    }

    // Sized before the threads start and never resized, so they can write to different elements
    // without a lock.
    std::vector<TileOutcome> outcomes(jobs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment hands each index to exactly one thread, and a thread stops at the
        // first index past the end.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].areas.empty()) outcomes[i] = baker.Bake(jobs[i]);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one.
    int threads = workers > 0
                      ? workers
                      : static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    threads = std::min<int>(threads, tileCount);
    std::vector<std::jthread> pool;
    // Starts at 1 because the calling thread works as well: four threads means three new ones.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // Destroying a jthread joins it, so all outcomes are complete before the loop below reads
    // them.
    pool.clear();

    NavMeshData mesh;
    rcVcopy(mesh.origin, worldMin);
    mesh.tileWidth = tileWorld;
    mesh.tileHeight = tileWorld;
    int maxPolygons = 1;
    // Walking the slots in grid order makes the tile order, and the error reported when several
    // tiles fail, independent of thread timing.
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (!outcomes[i].error.empty()) {
            result.error = outcomes[i].error;
            return result;
        }
        if (outcomes[i].bytes.empty()) continue;
        maxPolygons = std::max(maxPolygons, outcomes[i].polygons);
        mesh.tiles.push_back({jobs[i].x, jobs[i].y, std::move(outcomes[i].bytes)});
    }
    if (mesh.tiles.empty()) {
        result.error = "nothing walkable (no surface flat and roomy enough for the agent)";
        return result;
    }
    // Sized for the full grid, empty tiles included, which agrees with tileBits.
    mesh.maxTiles = NextPowerOfTwo(tileCount);
    mesh.maxPolysPerTile = NextPowerOfTwo(maxPolygons);
    // The final test uses the real polygon count: a largest tile of 300 polygons rounds to 512 or
    // 9 bits, and with 8 tile bits that makes 17 of the 22.
    if (tileBits + BitsOf(mesh.maxPolysPerTile) > kReferenceBits) {
        result.error = "too many polygons per tile for the tile grid";
        return result;
    }
    result.mesh = std::move(mesh);
    return result;
}

}  // namespace sf
