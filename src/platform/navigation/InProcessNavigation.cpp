/*
 * Answers path, nearest-point and ray queries over flat rectangles grouped into connected areas.
 * Adding a rectangle relabels the areas, so areaOf always runs parallel to the rectangle list and
 * queries just compare labels. Path and ray queries first find the rectangle under the source,
 * snap to its floor and stay within its area, while SamplePosition ignores areas.
 */
#include "platform/navigation/InProcessNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace sf {
namespace {

// The comparisons are inclusive, so sharing a single edge or corner is enough to join.
bool Joins(const WalkableRectangle& a, const WalkableRectangle& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minZ <= b.maxZ && b.minZ <= a.maxZ &&
           std::abs(a.y - b.y) <= InProcessNavigation::kStepHeight;
}

Vector3 Clamped(const WalkableRectangle& r, Vector3 point) {
    return {std::clamp(point.x, r.minX, r.maxX), r.y, std::clamp(point.z, r.minZ, r.maxZ)};
}

}  // namespace

void InProcessNavigation::AddRectangle(WalkableRectangle rectangle) {
    // Clamped relies on these swaps, since std::clamp needs its minimum not to exceed its maximum.
    if (rectangle.minX > rectangle.maxX) std::swap(rectangle.minX, rectangle.maxX);
    if (rectangle.minZ > rectangle.maxZ) std::swap(rectangle.minZ, rectangle.maxZ);
    rectangles.push_back(rectangle);
    // Recompute the areas by merging every pair that joins (a handful of rectangles at most).
    std::vector<int> parent(rectangles.size());
    // Union-find: each rectangle starts as its own root, and a root is an entry that is its own
    // parent.
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&parent](int i) {
        while (parent[static_cast<std::size_t>(i)] != i) i = parent[static_cast<std::size_t>(i)];
        return i;
    };
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        // Merging roots rather than rectangles makes joining transitive: floors at 0, 0.4 and 0.8
        // that touch in sequence become one area, although the first and last differ by more than
        // a step.
        for (std::size_t j = i + 1; j < rectangles.size(); ++j) {
            if (Joins(rectangles[i], rectangles[j]))
                parent[static_cast<std::size_t>(root(static_cast<int>(j)))] = root(static_cast<int>(i));
        }
    }
    areaOf.resize(rectangles.size());
    // A label is the index of the area's root rectangle and may change with the next insertion, so
    // it is good for equality tests but not for keeping.
    for (std::size_t i = 0; i < rectangles.size(); ++i) areaOf[i] = root(static_cast<int>(i));
}

int InProcessNavigation::RectangleAt(Vector3 point) const {
    int best = -1;
    // Starting from the snap limit lets one comparison both enforce it and find the closest floor.
    // At height 1.8 over floors at 0 and 3, the gaps are 1.8 and 1.2, so the upper floor wins. On
    // a tie the later rectangle wins.
    float bestHeight = kSnapHeight;
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        const WalkableRectangle& r = rectangles[i];
        const float height = std::abs(point.y - r.y);
        if (point.x >= r.minX && point.x <= r.maxX && point.z >= r.minZ && point.z <= r.maxZ &&
            height <= bestHeight) {
            best = static_cast<int>(i);
            bestHeight = height;
        }
    }
    return best;
}

// The distance includes height, so a nearer floor can beat one directly above or below. The area
// must be the label of an existing rectangle; otherwise the point comes back unchanged.
Vector3 InProcessNavigation::NearestPointOf(int area, Vector3 point) const {
    Vector3 best = point;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        if (areaOf[i] != area) continue;
        const Vector3 candidate = Clamped(rectangles[i], point);
        const float distance = (candidate - point).SqrMagnitude();
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

bool InProcessNavigation::CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) {
    // Counted before the checks, so failed queries count too.
    ++pathQueries;
    path.ClearCorners();
    const int from = RectangleAt(source), to = RectangleAt(target);
    if (from < 0 || to < 0) return false;
    const Vector3 start = Clamped(rectangles[static_cast<std::size_t>(from)], source);
    const int area = areaOf[static_cast<std::size_t>(from)];
    if (areaOf[static_cast<std::size_t>(to)] == area) {
        path.corners = {start, Clamped(rectangles[static_cast<std::size_t>(to)], target)};
        path.status = NavMeshPathStatus::PathComplete;
    } else {
        // A partial path also returns true, so callers must read the status to learn whether the
        // target is reached.
        path.corners = {start, NearestPointOf(area, target)};
        path.status = NavMeshPathStatus::PathPartial;
    }
    return true;
}

std::optional<NavMeshHit> InProcessNavigation::SamplePosition(Vector3 position, float maxDistance) {
    std::optional<NavMeshHit> best;
    for (const WalkableRectangle& r : rectangles) {
        const Vector3 candidate = Clamped(r, position);
        const float distance = Distance(candidate, position);
        if (distance <= maxDistance && (!best || distance < best->distance))
            best = NavMeshHit{candidate, distance, true};
    }
    return best;
}

std::optional<NavMeshHit> InProcessNavigation::Raycast(Vector3 source, Vector3 target) {
    const int from = RectangleAt(source);
    if (from < 0) return std::nullopt;
    const int area = areaOf[static_cast<std::size_t>(from)];
    const Vector3 start = Clamped(rectangles[static_cast<std::size_t>(from)], source);
    constexpr float kStep = 0.05f;
    const Vector3 flat{target.x - start.x, 0, target.z - start.z};
    // At least one step avoids dividing by zero when source and target share x and z. Rounding up
    // keeps steps within 0.05: a distance of 1.02 takes 21.
    const int steps = std::max(1, static_cast<int>(std::ceil(flat.Magnitude() / kStep)));
    Vector3 last = start;
    for (int i = 1; i <= steps; ++i) {
        Vector3 at = start + flat * (static_cast<float>(i) / static_cast<float>(steps));
        // The ray carries the height of the last floor, so it follows steps up and down and
        // ignores the target's height.
        at.y = last.y;
        const int on = RectangleAt(at);
        // The reported point is the last sample still inside the area, which can lie up to one
        // step short of the real edge.
        if (on < 0 || areaOf[static_cast<std::size_t>(on)] != area)
            return NavMeshHit{last, Distance(start, last), true};
        last = {at.x, rectangles[static_cast<std::size_t>(on)].y, at.z};
    }
    return NavMeshHit{last, Distance(start, last), false};
}

}  // namespace sf
