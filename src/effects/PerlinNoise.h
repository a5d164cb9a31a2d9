// Smooth two-dimensional gradient noise, about 0 to 1 (a little outside at
// times, so callers clamp), equal at equal points; used to drive flickers.
#pragma once

namespace sf {

float PerlinNoise(float x, float y);

}  // namespace sf
