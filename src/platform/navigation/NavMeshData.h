// A baked navigation mesh as plain bytes: the tile grid and one Detour tile blob
// per tile that holds walkable polygons. This is what the bake produces, what the
// cache file stores and what DetourNavigation is built from.
#pragma once

#include <cstdint>
#include <vector>

namespace sf {

struct NavMeshTileData {
    int x = 0, y = 0;                 // the tile's place in the grid
    std::vector<std::uint8_t> bytes;  // Detour tile data (dtCreateNavMeshData's layout)
};

struct NavMeshData {
    float origin[3] = {0, 0, 0};  // world corner of tile (0, 0)
    float tileWidth = 0;          // world size of a tile along x
    float tileHeight = 0;         // ... and along z
    int maxTiles = 0;             // capacity of the tile grid (a power of two)
    int maxPolysPerTile = 0;      // ... and of one tile's polygons
    std::vector<NavMeshTileData> tiles;
};

}  // namespace sf
