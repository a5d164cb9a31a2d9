/*
 * Turns collected solids into a navigation mesh, reading it from disk when a file for the same
 * inputs exists and baking it otherwise. LoadOrBake hashes geometry and settings into a key that
 * names the file and is compared again inside it, so a changed map looks for another name. A file
 * that decodes gets a fresh write time, and RemoveOldestFiles, run after a successful store,
 * deletes by that time. File system errors go into error codes that are not acted on, since a bake
 * can stand in for a file.
 */
#include "platform/navigation/NavMeshCache.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "platform/device/AtomicFile.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/NavMeshFile.h"

namespace sf {
namespace {

// Far above any map's mesh, low enough that a wild file is not read into memory whole.
constexpr std::size_t kMaximumFileBytes = std::size_t{256} << 20;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The clock is read before the results are moved, so the time covers the bake alone. wasBaked is
// true even when no mesh came out; the error text then says why.
NavMeshLoad BakeTimed(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    NavMeshBakeResult baked = BakeNavMesh(geometry, settings);
    NavMeshLoad load;
    load.wasBaked = true;
    load.milliseconds = MillisecondsSince(start);
    load.mesh = std::move(baked.mesh);
    load.error = std::move(baked.error);
    return load;
}

NavMeshCache::NavMeshCache(std::filesystem::path folder, int maximumFiles)
    : folderPath(std::move(folder)), maximumFiles(maximumFiles) {}

std::filesystem::path NavMeshCache::FileFor(const NavMeshKey& key) const {
    return folderPath / (ToHex(key) + ".navmesh");
}

NavMeshLoad NavMeshCache::LoadOrBake(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    const NavMeshKey key = NavMeshKeyOf(geometry, settings);
    const std::filesystem::path file = FileFor(key);
    std::error_code ignored;
    // An error while looking counts as "not there" and leads to a bake.
    if (std::filesystem::exists(file, ignored)) {
        if (const auto bytes = ReadSmallFile(file, kMaximumFileBytes)) {
            // Passing the key refuses a file that was copied or renamed to another key's name.
            NavMeshFileResult decoded = DecodeNavMeshFile(*bytes, key);
            if (decoded.mesh) {
                // The file's time says when a scene last used it, for RemoveOldestFiles.
                std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(),
                                                 ignored);
                NavMeshLoad load;
                load.mesh = std::move(decoded.mesh);
                load.milliseconds = MillisecondsSince(start);
                return load;
            }
            LogError("Navigation mesh cache " + file.string() + " refused (" + decoded.error +
                     "); baking again");
        } else {
            LogError("Navigation mesh cache " + file.string() + " cannot be read; baking again");
        }
    }
    ++bakes;
    NavMeshLoad load = BakeTimed(geometry, settings);
    // A failed bake is counted but not stored, so the next load tries again.
    if (!load.mesh) return load;
    std::filesystem::create_directories(folderPath, ignored);
    // A cache that cannot be written only costs the next load a bake.
    if (WriteFileAtomically(file, EncodeNavMeshFile(key, *load.mesh))) RemoveOldestFiles();
    return load;
}

void NavMeshCache::RemoveOldestFiles() const {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folderPath, error)) {
        if (entry.path().extension() != ".navmesh") continue;
        files.emplace_back(entry.last_write_time(error), entry.path());
    }
    if (static_cast<int>(files.size()) <= maximumFiles) return;
    // Pairs compare by time first, so the least recently used files come to the front; equal times
    // fall back to the path.
    std::sort(files.begin(), files.end());
    // With 34 files and a limit of 32, i = 0 and i = 1 pass (33 < 34) and i = 2 stops, so the two
    // oldest go.
    for (std::size_t i = 0; i + static_cast<std::size_t>(maximumFiles) < files.size(); ++i) {
        std::filesystem::remove(files[i].second, error);
    }
}

}  // namespace sf
