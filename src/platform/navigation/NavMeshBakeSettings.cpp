/*
 * Checks the bake settings in turn and returns the first problem found, testing the cell sizes
 * before they are used as divisors.
 */
#include "platform/navigation/NavMeshBakeSettings.h"

#include <cmath>

namespace sf {

std::string NavMeshBakeSettings::Validate() const {
    // The finiteness test catches NaN, for which a comparison such as cellSize < 0.01f is false
    // and would let it through.
    const auto isPositive = [](float value) { return std::isfinite(value) && value > 0; };
    if (!isPositive(cellSize) || cellSize < 0.01f) return "cellSize must be at least 0.01";
    if (!isPositive(cellHeight) || cellHeight < 0.01f) return "cellHeight must be at least 0.01";
    if (!isPositive(agentRadius)) return "agentRadius must be above 0";
    if (!isPositive(agentHeight)) return "agentHeight must be above 0";
    if (!std::isfinite(agentClimb) || agentClimb < 0) return "agentClimb must be 0 or more";
    if (!std::isfinite(agentMaxSlope) || agentMaxSlope < 0 || agentMaxSlope > 90)
        return "agentMaxSlope must be between 0 and 90 degrees";
    // Recast keeps heights in cells of a few bits and radii in cells of a byte.
    if (agentHeight / cellHeight > 255 || agentClimb / cellHeight > 255)
        return "agent height or climb too large for cellHeight";
    // With cells of 0.2 this admits a radius of about 20.
    if (agentRadius / cellSize > 100) return "agentRadius too large for cellSize";
    if (tileCells < 16 || tileCells > 1024) return "tileCells must be between 16 and 1024";
    return {};
}

}  // namespace sf
