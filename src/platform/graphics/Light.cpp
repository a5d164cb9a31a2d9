/*
 * Saturating curve: intensity 2 gives 0.8, while zero, negative and non-finite inputs give 0.
 */
#include "platform/graphics/Light.h"

#include <cmath>

namespace sf {

float Light::GlowOf(float intensity) {
    if (!std::isfinite(intensity) || intensity <= 0) return 0;
    return intensity / (intensity + 0.5f);
}

}  // namespace sf
