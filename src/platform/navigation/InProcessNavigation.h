// Navigation for tests of game code, without a bake: the walkable surface is a
// set of flat axis-aligned rectangles. Rectangles that overlap or touch at
// heights within a step of each other form one connected area. Paths are
// straight: [source, target] inside one area (they do not bend around gaps in
// an L-shaped area), partial [source, nearest point of source's area] toward
// another area, invalid off every rectangle. Raycast walks the segment in small
// steps and stops where it leaves the area. Counts its path queries.
#pragma once

#include <vector>

#include "platform/navigation/Navigation.h"

namespace sf {

struct WalkableRectangle {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    float y = 0;  // the floor's height
};

class InProcessNavigation : public Navigation {
public:
    // A point belongs to a rectangle when it is over it and within this of its floor.
    static constexpr float kSnapHeight = 2.0f;
    // Heights closer than this join touching rectangles.
    static constexpr float kStepHeight = 0.5f;

    void AddRectangle(WalkableRectangle rectangle);

    bool CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) override;
    std::optional<NavMeshHit> SamplePosition(Vector3 position, float maxDistance) override;
    std::optional<NavMeshHit> Raycast(Vector3 source, Vector3 target) override;

    int pathQueryCount() const { return pathQueries; }

private:
    int RectangleAt(Vector3 point) const;  // -1 when off every rectangle
    Vector3 NearestPointOf(int area, Vector3 point) const;

    std::vector<WalkableRectangle> rectangles;
    std::vector<int> areaOf;  // the connected area of each rectangle
    int pathQueries = 0;
};

}  // namespace sf
