/*
 * A fixed table turns a collider's tag into the surface whose hit effects are drawn.
 */
#include "combat/SurfaceTag.h"

#include <array>
#include <utility>

namespace sf {

std::optional<Surface> SurfaceOfTag(std::string_view tag) {
    static constexpr std::array<std::pair<std::string_view, Surface>, 7> kSurfaces{{
        {"Ground", Surface::Ground},
        {"Wood", Surface::Wood},
        {"Metal", Surface::Metal},
        {"Brick", Surface::Brick},
        {"Glass", Surface::Glass},
        {"Sand", Surface::Sand},
        {"Rubby", Surface::Rubby},
    }};
    // The match is exact and case-sensitive, so "ground" or an empty tag gives nothing.
    for (const auto& [name, surface] : kSurfaces) {
        if (name == tag) return surface;
    }
    return std::nullopt;
}

}  // namespace sf
