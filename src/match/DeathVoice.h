// The cry of a remote body that dies near the camera: only within 30 units
// (squared distance below 900); outfits 3106-3110, 3204-3207 and 3209 cry with
// the first female clip, every other outfit with one of the six male clips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Math.h"

namespace sf::DeathVoice {

constexpr float kHearingSquared = 900;
constexpr std::size_t kMaleClips = 6;

bool IsFemaleOutfit(std::int32_t characterId);
// The clip to play, or nothing when the victim is too far; draw(n) gives 0..n-1.
std::optional<std::string> ClipFor(Vector3 victim, Vector3 camera, std::int32_t characterId,
                                   const std::function<std::size_t(std::size_t)>& draw);

}  // namespace sf::DeathVoice
