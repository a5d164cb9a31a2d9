// The cache file of one baked navigation mesh (`<key>.navmesh`). All numbers in
// the machine's byte order (little-endian on every target we ship; a file from
// another order fails the version check and is baked again):
//
//   header (88 bytes)
//     char[8]   magic "SFNAVMSH"
//     u32       file version (1)
//     u32       Detour tile version
//     u8[32]    bake key (NavMeshKey: inputs and settings)
//     u8[32]    SHA-256 of the body
//     u64       body size
//   body
//     f32[3] origin, f32 tileWidth, f32 tileHeight, i32 maxTiles, i32 maxPolysPerTile
//     u32 tileCount, then per tile: i32 x, i32 y, u32 size, size bytes of Detour tile data
//
// Reading checks the framing and checksum here and every tile's structure
// (DetourTileCheck) so a damaged file is refused, never handed to Detour.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshKey.h"

namespace sf {

struct NavMeshFileResult {
    std::optional<NavMeshData> mesh;
    std::string error;  // why the file was refused
};

std::string EncodeNavMeshFile(const NavMeshKey& key, const NavMeshData& mesh);

// The mesh when the file is whole, of this version and was baked for `key`.
NavMeshFileResult DecodeNavMeshFile(std::string_view bytes, const NavMeshKey& key);

// The body alone (no checksum): the grid and its tiles, each tile checked.
NavMeshFileResult DecodeNavMeshBody(std::string_view body);

}  // namespace sf
