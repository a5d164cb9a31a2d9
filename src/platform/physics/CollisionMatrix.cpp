/*
 * Keeps one 32-bit mask per layer, with bit n set when that layer collides with layer n, and
 * writes a change into both rows so that either order of asking gives the same answer.
 */
#include "platform/physics/CollisionMatrix.h"

#include <string>

#include "base/Log.h"

namespace sf {

CollisionMatrix::CollisionMatrix() { rows.fill(kAllLayers); }

bool CollisionMatrix::SetLayersCollide(int first, int second, bool doCollide) {
    if (!IsValidLayer(first) || !IsValidLayer(second)) {
        LogError("CollisionMatrix: layers must be 0-31, got " + std::to_string(first) + " and " +
                 std::to_string(second));
        return false;
    }
    // With first 9 and second 10, rows[9] changes bit 10 and rows[10] changes bit 9.
    if (doCollide) {
        rows[first] |= LayerBit(second);
        rows[second] |= LayerBit(first);
    } else {
        rows[first] &= ~LayerBit(second);
        rows[second] &= ~LayerBit(first);
    }
    return true;
}

bool CollisionMatrix::DoLayersCollide(int first, int second) const {
    if (!IsValidLayer(first) || !IsValidLayer(second)) return false;
    return (rows[first] & LayerBit(second)) != 0;
}

LayerMask CollisionMatrix::CollidingLayers(int layer) const { return IsValidLayer(layer) ? rows[layer] : 0; }

}  // namespace sf
