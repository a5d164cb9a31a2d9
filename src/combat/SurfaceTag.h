// The surface tags of world colliders and the impact effect each selects.
#pragma once

#include <optional>
#include <string_view>

namespace sf {

enum class Surface { Ground, Wood, Metal, Brick, Glass, Sand, Rubby };

inline constexpr std::string_view kEnemyTag = "Enemy";
inline constexpr std::string_view kEnemyHeadTag = "EnemyHead";
inline constexpr std::string_view kChickenTag = "Chicken";

// The surface of a tag ("Ground", "Wood", "Metal", "Brick", "Glass", "Sand",
// "Rubby"), nothing for any other tag.
std::optional<Surface> SurfaceOfTag(std::string_view tag);

}  // namespace sf
