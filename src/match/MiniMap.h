// The match minimap: the calibration of each map's picture, the picture that
// follows the player every frame, and twelve dots for the other players'
// bodies, recomputed every 0.07 s. Dots are never made or destroyed during a
// match: a free dot is parked at (-10000, -10000). Enemies always sit on the
// rim of the visible disc in their direction; team mates inside it when near.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Math.h"

namespace sf {

struct MiniMapCalibration {
    std::string picture;  // empty: the map has no picture
    float MapScale = 3;
    float MapCenterX = 0;
    float MapCenterY = 0;
    float MiniMapRadius = 29;
};

class MiniMap {
public:
    static constexpr std::size_t kDots = 12;
    static constexpr float kRefreshSeconds = 0.07f;
    static inline const Vector2 kParked{-10000, -10000};

    // The calibration of a map id; other maps keep the defaults and no picture.
    static MiniMapCalibration CalibrationFor(std::string_view mapId);

    // Where a body is on the ground plane (x, z), or nothing once it is gone.
    using BodyLocator = std::function<std::optional<Vector2>(std::int32_t viewId)>;

    void SetCalibration(const MiniMapCalibration& calibration);
    const MiniMapCalibration& Calibration() const { return calibration; }
    float MiniMapRadius2() const { return radius2; }

    // The map picture's position under a player at ground point (x, z).
    Vector2 PicturePosition(Vector2 player) const;
    // A dot's position for a body at `body` seen from `player`.
    Vector2 DotPosition(Vector2 player, Vector2 body, bool isTeamMate) const;

    // Takes the first free slot for the body; nothing when all twelve are in use.
    std::optional<std::size_t> AddBody(std::int32_t viewId, bool isTeamMate);
    // Frees the first slot showing that view id (its dot is parked).
    void RemoveBody(std::int32_t viewId);
    // Counts the refresh timer down; every 0.07 s recomputes the dots,
    // freeing those whose body no longer exists. True when it refreshed.
    bool Update(float deltaTime, Vector2 player, const BodyLocator& locate);
    void Clear();

    struct Dot {
        std::int32_t viewId = 0;  // 0: free
        bool isTeamMate = false;
        Vector2 position = kParked;
    };
    const std::array<Dot, kDots>& Dots() const { return dots; }

private:
    MiniMapCalibration calibration;
    float radius2 = 29.0f * 29.0f;
    float timeToUpdateMinimap = 0;
    std::array<Dot, kDots> dots{};
};

}  // namespace sf
