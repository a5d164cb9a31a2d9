// The answer of a path query: the corner points an agent walks through, from the
// (snapped) start to the end, and whether the end is the requested target
// (complete), only the reachable point nearest to it (partial), or nothing (invalid).
#pragma once

#include <vector>

#include "base/Math.h"

namespace sf {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
    // Start first, end last; empty when the status is invalid.
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

}  // namespace sf
