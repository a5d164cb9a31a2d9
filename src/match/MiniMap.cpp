/*
 * Does the minimap's arithmetic without touching the scene: ground points go in, picture and dot
 * positions come out. SetCalibration supplies the scale, centre and radius that both position
 * methods use. AddBody and RemoveBody fill and free the fixed slots, and Update moves the used
 * ones when its timer runs out.
 */
#include "match/MiniMap.h"

#include <cmath>

namespace sf {

namespace {

struct MapRow {
    std::string_view mapId;
    float scale, centerX, centerY, radius;
};

constexpr MapRow kMaps[] = {
    {"Map_04", 2.7073f, 36.51f, -17.35f, 31},   {"Map_06", 2.91192f, -11.33f, -48.61f, 29},
    {"Map_08", 3.43576f, -65.63f, 68.3f, 24.5f}, {"Map_11", 2.8f, 1.01f, -11, 30},
    {"Map_15", 3, -27.15f, 31.84f, 28},          {"Map_16", 2.8f, -13.2f, 12.2f, 30},
    {"Map_20", 2.6f, 0, 0, 32},                  {"Map_21", 1.4f, -9.46f, 340.27f, 60},
    {"Map_50", 2.1f, 7.72f, 3, 40},
};

}  // namespace

MiniMapCalibration MiniMap::CalibrationFor(std::string_view mapId) {
    for (const MapRow& row : kMaps) {
        if (row.mapId == mapId) {
            return {"MiniMaps/Mini_" + std::string(mapId), row.scale, row.centerX, row.centerY, row.radius};
        }
    }
    return {};
}

void MiniMap::SetCalibration(const MiniMapCalibration& value) {
    calibration = value;
    // Kept squared so that DotPosition can test the distance without a square root; it must change
    // together with the calibration.
    radius2 = value.MiniMapRadius * value.MiniMapRadius;
}

Vector2 MiniMap::PicturePosition(Vector2 player) const {
    // The picture moves against the player: on Map_20 (scale 2.6, centre 0, 0) a player at (10, 0)
    // puts it at (-26, 0).
    return {(calibration.MapCenterX - player.x) * calibration.MapScale,
            (calibration.MapCenterY - player.y) * calibration.MapScale};
}

Vector2 MiniMap::DotPosition(Vector2 player, Vector2 body, bool isTeamMate) const {
    Vector2 offset{body.x - player.x, body.y - player.y};
    const float squared = offset.x * offset.x + offset.y * offset.y;
    // Stretches or shrinks the offset to exactly the radius. With radius 32, an enemy at offset
    // (3, 4) is 5 away, so the scale is 6.4 and the dot sits at offset (19.2, 25.6). A body
    // exactly on the player has no direction and would divide by zero, so it keeps its zero
    // offset.
    if ((!isTeamMate || squared > radius2) && squared > 0) {
        const float scale = calibration.MiniMapRadius / std::sqrt(squared);
        offset = {offset.x * scale, offset.y * scale};
    }
    return {(player.x + offset.x - calibration.MapCenterX) * calibration.MapScale,
            (player.y + offset.y - calibration.MapCenterY) * calibration.MapScale};
}

std::optional<std::size_t> MiniMap::AddBody(std::int32_t viewId, bool isTeamMate) {
    // Zero marks a free slot, so it cannot serve as a body's id.
    if (viewId <= 0) return std::nullopt;
    for (std::size_t i = 0; i < kDots; ++i) {
        if (dots[i].viewId == 0) {
            dots[i] = {viewId, isTeamMate, kParked};
            return i;
        }
    }
    return std::nullopt;
}

void MiniMap::RemoveBody(std::int32_t viewId) {
    for (Dot& dot : dots) {
        if (dot.viewId == viewId && viewId > 0) {
            dot = {};
            return;
        }
    }
}

bool MiniMap::Update(float deltaTime, Vector2 player, const BodyLocator& locate) {
    timeToUpdateMinimap -= deltaTime;
    if (timeToUpdateMinimap > 0) return false;
    // The timer restarts at the full interval without making up for overshoot, so a long frame
    // causes one refresh, not several.
    timeToUpdateMinimap = kRefreshSeconds;
    for (Dot& dot : dots) {
        if (dot.viewId <= 0) continue;
        const std::optional<Vector2> body = locate ? locate(dot.viewId) : std::nullopt;
        if (body) {
            dot.position = DotPosition(player, *body, dot.isTeamMate);
        } else {
            dot = {};
        }
    }
    return true;
}

void MiniMap::Clear() {
    dots = {};
    // With the timer at zero, the next Update that passes any time refreshes at once.
    timeToUpdateMinimap = 0;
}

}  // namespace sf
