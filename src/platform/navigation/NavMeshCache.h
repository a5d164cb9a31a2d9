// Baked navigation meshes kept on disk, one file per bake key in one folder
// (the game's `<data folder>/navmesh/`), so a map is baked once per content
// change instead of at every load. A file that is missing, damaged or of another
// version is baked again and replaced atomically. Files no bake has matched for
// longest are removed once the folder holds more than `maximumFiles` (each content
// change leaves the old mesh behind). The process registers one in Services
// (Services::Set<NavMeshCache>); without one, maps are baked at every load.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/navigation/NavMeshBakeSettings.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshKey.h"

namespace sf {

struct NavMeshLoad {
    std::optional<NavMeshData> mesh;  // nothing when the bake failed
    bool wasBaked = false;            // false: read from the cache
    double milliseconds = 0;          // the bake or the read
    std::string error;
};

class NavMeshCache {
public:
    static constexpr int kDefaultMaximumFiles =
        32;  // the game's twelve maps, with room for tests and old versions

    explicit NavMeshCache(std::filesystem::path folder, int maximumFiles = kDefaultMaximumFiles);

    // The cached mesh for these solids and settings, else a fresh bake (stored).
    NavMeshLoad LoadOrBake(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings);

    std::filesystem::path FileFor(const NavMeshKey& key) const;
    const std::filesystem::path& folder() const { return folderPath; }
    // Bakes this cache has run (tests and the log tell a reuse from a rebake by it).
    int bakeCount() const { return bakes; }

private:
    void RemoveOldestFiles() const;

    std::filesystem::path folderPath;
    int maximumFiles;
    int bakes = 0;
};

// A bake without a cache, timed like LoadOrBake.
NavMeshLoad BakeTimed(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings);

}  // namespace sf
