// Decodes PNG bytes from outside (downloaded avatars) into an RGBA picture with
// libpng's simplified reader: nothing for anything that is not a whole PNG, or one
// larger than the given side, so a hostile file can neither crash nor exhaust memory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pictures/Picture.h"

namespace sf {

std::optional<Picture> DecodePng(const std::vector<std::uint8_t>& bytes, int maxSide);

}  // namespace sf
