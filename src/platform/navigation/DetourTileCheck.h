// Checks one Detour tile blob before Detour sees it. Detour trusts a tile's
// counts and indices (it lays its arrays out from the header and follows
// polygon, neighbour, detail and bounding-volume indices unchecked), so a blob
// from a damaged file must be proven consistent first: sizes that add up to the
// blob exactly, every index inside its array, every number finite and within
// the ranges Detour's arithmetic relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sf {

struct DetourTileLimits {
    int x = 0, y = 0;         // where the tile is said to sit in the grid
    int maxPolysPerTile = 0;  // the mesh's polygon capacity per tile
};

// Empty when the tile is sound; otherwise what is wrong, for the log.
std::string CheckDetourTile(const std::uint8_t* data, std::size_t size, const DetourTileLimits& limits);

}  // namespace sf
