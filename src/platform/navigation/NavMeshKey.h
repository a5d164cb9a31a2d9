// The identity of a bake: a SHA-256 over the bake's format version, the
// settings and every world triangle. Two scenes that collect the same solids
// with the same settings share a key, so a cached mesh is reused exactly when
// it would come out of the bake unchanged (whatever files the solids came from).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/navigation/NavMeshBakeSettings.h"
#include "platform/navigation/NavMeshGeometry.h"

namespace sf {

using NavMeshKey = std::array<std::uint8_t, 32>;

NavMeshKey Sha256(std::string_view bytes);
NavMeshKey NavMeshKeyOf(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings);
// Lower-case hexadecimal, 64 characters.
std::string ToHex(const NavMeshKey& key);

}  // namespace sf
