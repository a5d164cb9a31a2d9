/*
 * Turns an experience total into the fraction of its level already covered.
 */
#include "session/LevelInfo.h"

#include <algorithm>

namespace sf {

float LevelInfo::GetProgress(std::int64_t exp) const {
    // Widened first, because subtracting two 32-bit bounds could overflow.
    const std::int64_t span = static_cast<std::int64_t>(ExpNextLevel) - ExpStartLevel;
    if (span <= 0) return 0.0f;
    const double progress = static_cast<double>(exp - ExpStartLevel) / static_cast<double>(span);
    return static_cast<float>(std::clamp(progress, 0.0, 1.0));
}

}  // namespace sf
