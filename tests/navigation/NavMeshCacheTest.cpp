/*
 * Loads the fixture scene again and again with a cache registered as a service, and tells a bake
 * from a reuse by the bake count, the files in the folder and the surface's own flag. Each load
 * has a fresh engine, so the mesh can only be carried over through the cache. The last test works
 * on the file format alone: it alters a baked tile, encodes it again so that the checksum fits,
 * and expects the decoder to name the fault.
 */
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "NavigationFixture.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "platform/engine/Services.h"
#include "platform/navigation/DetourNavigation.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshFile.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

// Builds the fixture in a fresh engine, runs its first frame and says whether the mesh came from the cache.
bool LoadScene(test::FixtureOptions options = {}) {
    Engine engine;
    NavMeshSurface& surface = test::BuildFixtureScene(engine, options);
    engine.StepFrame(0.02f);
    EXPECT_NE(surface.navigation(), nullptr);
    // Tested again because the EXPECT above does not stop the function, and gtest's ASSERT macros
    // cannot be used in one that returns a value.
    if (surface.navigation()) {
        NavMeshPath path;
        EXPECT_TRUE(surface.navigation()->CalculatePath(test::kWestOfWall, test::kEastOfWall, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    }
    return surface.wasLoadedFromCache();
}

// The order of directory entries is unspecified, so callers use the count, or the entry when there
// is exactly one.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

class NavMeshCacheTest : public ::testing::Test {
protected:
    std::vector<fs::path> CacheFiles() const { return FilesIn(cache.folder()); }

    // The order of these three members matters. They are destroyed in reverse, so the registration
    // ends before the cache it points to, and the cache before its folder.
    test::TemporaryFolder folder{"squadfall-navigation"};
    NavMeshCache cache{folder.Path() / "navmesh"};
    ScopedService<NavMeshCache> registered{&cache};
};

TEST_F(NavMeshCacheTest, FirstLoadBakesAndWritesLaterLoadsReuse) {
    EXPECT_FALSE(LoadScene());
    EXPECT_EQ(cache.bakeCount(), 1);
    ASSERT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(CacheFiles()[0].extension(), ".navmesh");

    EXPECT_TRUE(LoadScene());
    EXPECT_TRUE(LoadScene());
    EXPECT_EQ(cache.bakeCount(), 1);
}

TEST_F(NavMeshCacheTest, ChangedGeometryIsBakedUnderANewKey) {
    LoadScene();
    // Moves the gap from z 8..12 to -2..2, which changes both wall segments and so the key.
    EXPECT_FALSE(LoadScene({.gapCenterZ = 0}));
    EXPECT_EQ(cache.bakeCount(), 2);
    EXPECT_EQ(CacheFiles().size(), 2u);
    // Both versions stay usable: switching back reuses the first file.
    EXPECT_TRUE(LoadScene());
    EXPECT_EQ(cache.bakeCount(), 2);
}

TEST_F(NavMeshCacheTest, ChangedSettingsAreBakedAgain) {
    LoadScene();
    Engine engine;
    NavMeshSurface& surface = test::BuildFixtureScene(engine);
    // Must be set between building the scene and the first frame, when the surface bakes. The
    // geometry is the same as in the first load, so only the settings can cause the second bake.
    surface.agentRadius = 0.6f;
    engine.StepFrame(0.02f);
    EXPECT_FALSE(surface.wasLoadedFromCache());
    EXPECT_EQ(cache.bakeCount(), 2);
}

TEST_F(NavMeshCacheTest, DamagedCacheFileIsBakedAgainAndReplaced) {
    // Each entry spoils a fresh copy of the good file. Some change its length; the others keep it,
    // so they can be noticed only by looking at the content.
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages = {
        {"truncated", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        {"empty", [](std::string& bytes) { bytes.clear(); }},
        {"wrong magic", [](std::string& bytes) { bytes[0] = 'X'; }},
        {"wrong version", [](std::string& bytes) { bytes[8] = 99; }},
        {"flipped body byte", [](std::string& bytes) { bytes[bytes.size() - 7] ^= 0x40; }},
        {"bytes appended", [](std::string& bytes) { bytes += "extra"; }},
    };
    LoadScene();
    const fs::path file = CacheFiles().at(0);
    const std::string good = test::ReadWholeFile(file);
    int bakes = cache.bakeCount();
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        std::string bytes = good;
        damage(bytes);
        // The temporary stream is closed at the end of this statement, so the damaged bytes are on
        // file before the next load reads them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(LoadScene());
        // Exactly one more bake for each kind of damage: the count goes from 1 to 2 for the first
        // and reaches 7 after the sixth.
        EXPECT_EQ(cache.bakeCount(), ++bakes);
        EXPECT_EQ(test::ReadWholeFile(file), good);  // replaced by the same bake
        EXPECT_TRUE(LoadScene());
    }
}

TEST(NavMeshCachePruneTest, FolderKeepsTheMostRecentlyUsedMeshes) {
    test::TemporaryFolder folder{"squadfall-navigation"};
    // Keeps at most two meshes. After 10, 0 and 10 again, baking -8 drops 0, the one unused for
    // longest.
    NavMeshCache cache(folder.Path(), 2);
    ScopedService<NavMeshCache> registered(&cache);
    LoadScene({.gapCenterZ = 10});
    LoadScene({.gapCenterZ = 0});
    EXPECT_TRUE(LoadScene({.gapCenterZ = 10}));  // used again: now the newer of the two
    LoadScene({.gapCenterZ = -8});
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u);
    EXPECT_TRUE(LoadScene({.gapCenterZ = 10}));
    EXPECT_TRUE(LoadScene({.gapCenterZ = -8}));
    // Has to come last: this load bakes and writes a third mesh, which would push out one of the
    // two checked above.
    EXPECT_FALSE(LoadScene({.gapCenterZ = 0}));
}

// A tile whose numbers lie must be refused before Detour reads it, even when the
// file's checksum was made to match.
TEST(NavMeshFileTest, TileWithIndicesOutOfRangeIsRefused) {
    Engine engine;
    NavMeshSurface& surface = test::BuildFixtureScene(engine);
    const NavMeshGeometry geometry = CollectWalkableSolids(engine);
    const NavMeshLoad baked = BakeTimed(geometry, surface.bakeSettings());
    ASSERT_TRUE(baked.mesh);
    const NavMeshKey key = NavMeshKeyOf(geometry, surface.bakeSettings());
    // The control case: the untouched mesh decodes under its own key, so the refusals below come
    // from the change made. The next line shows that a different key is refused too.
    ASSERT_TRUE(DecodeNavMeshFile(EncodeNavMeshFile(key, *baked.mesh), key).mesh);
    EXPECT_FALSE(DecodeNavMeshFile(EncodeNavMeshFile(key, *baked.mesh), NavMeshKey{}).mesh);

    // Alters the first tile of a copy and encodes it again, so the checksum covers the altered
    // bytes. The header is handed over as a separate copy and written back afterwards, so header
    // changes must go through the reference, not through the raw bytes.
    const auto damaged = [&](const std::function<void(dtMeshHeader&, std::uint8_t*)>& change) {
        NavMeshData mesh = *baked.mesh;
        std::vector<std::uint8_t>& tile = mesh.tiles.at(0).bytes;
        dtMeshHeader header;
        std::memcpy(&header, tile.data(), sizeof header);
        change(header, tile.data());
        std::memcpy(tile.data(), &header, sizeof header);
        return DecodeNavMeshFile(EncodeNavMeshFile(key, mesh), key);
    };
    // The polygons follow the header and the vertices, each part rounded up to 4 bytes. A vertex
    // is three floats, so 10 vertices put the first polygon 120 bytes after the header.
    const auto firstPolygon = [](std::uint8_t* data, const dtMeshHeader& header) {
        return reinterpret_cast<dtPoly*>(data + ((sizeof(dtMeshHeader) + 3) & ~3u) +
                                         ((12 * header.vertCount + 3) & ~3));
    };
    EXPECT_NE(damaged([](dtMeshHeader& h, std::uint8_t*) {
                  // The header now promises one link more than the tile has bytes for.
                  h.maxLinkCount += 1;
              }).error.find("size does not match"),
              std::string::npos);
    // Only the header moves; the position stored beside the tile stays, so the two disagree.
    EXPECT_NE(damaged([](dtMeshHeader& h, std::uint8_t*) { h.x += 1; }).error.find("wrong place"),
              std::string::npos);
    EXPECT_NE(damaged([&](dtMeshHeader& h, std::uint8_t* data) {
                  firstPolygon(data, h)->verts[1] = 0xfff0;
              }).error.find("corner out of range"),
              std::string::npos);
    EXPECT_NE(damaged([&](dtMeshHeader& h, std::uint8_t* data) {
                  dtPoly* poly = firstPolygon(data, h);
                  // Detour stores a neighbour as its index plus one, with 0 for none, so the
                  // highest valid value inside a tile is polyCount.
                  poly->neis[0] = static_cast<unsigned short>(h.polyCount + 5);
              }).error.find("neighbour out of range"),
              std::string::npos);

    // Shapes Detour's queries cannot survive although every index is in range (found by fuzzing).
    const auto align = [](std::size_t size) { return (size + 3) & ~std::size_t{3}; };
    // Detail meshes come after the vertices, polygons and links, in that order, so all three
    // counts are needed to find them.
    const auto detailAt = [&](const dtMeshHeader& h) {
        return align(sizeof(dtMeshHeader)) + align(12 * std::size_t(h.vertCount)) +
               align(sizeof(dtPoly) * std::size_t(h.polyCount)) +
               align(sizeof(dtLink) * std::size_t(h.maxLinkCount));
    };
    EXPECT_NE(damaged([&](dtMeshHeader& h, std::uint8_t* data) {
                  reinterpret_cast<dtPolyDetail*>(data + detailAt(h))->triCount = 0;
              }).error.find("without detail triangles"),
              std::string::npos);
    EXPECT_NE(damaged([&](dtMeshHeader& h, std::uint8_t* data) {
                  std::uint8_t* triangles = data + detailAt(h) +
                                            align(sizeof(dtPolyDetail) * std::size_t(h.polyCount)) +
                                            align(12 * std::size_t(h.detailVertCount));
                  // A detail triangle is three corner indices and a byte of edge flags. Clearing
                  // every flag byte leaves no edge marked as lying on a polygon's border.
                  for (int i = 0; i < h.detailTriCount; ++i) triangles[i * 4 + 3] = 0;
              }).error.find("no outline"),
              std::string::npos);
    NavMeshData tinyTiles = *baked.mesh;
    // Still above zero, so a plain test for positive sizes would let it pass. It belongs to the
    // mesh rather than to a tile, which is why the helper above is not used.
    tinyTiles.tileWidth = 1e-20f;  // a query box would span billions of grid cells
    EXPECT_NE(DecodeNavMeshFile(EncodeNavMeshFile(key, tinyTiles), key).error.find("tile size out of range"),
              std::string::npos);
}

}  // namespace
}  // namespace sf
