// The PlayerInput a bot drives: the stick and the buttons as its brain sets them,
// and an aim that behaves like a person's thumb. It sees where its target was a
// reaction time ago (0.25-0.4 s, drawn anew for each target it picks up), aims at
// that point with a wandering spread, and turns no faster than a hand turns.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

#include "platform/input/ScriptedPlayerInput.h"

namespace sf {

class BotPlayerInput : public ScriptedPlayerInput {
public:
    static constexpr float kMinReactionSeconds = 0.25f;
    static constexpr float kMaxReactionSeconds = 0.4f;
    static constexpr float kTurnDegreesPerSecond = 220.0f;
    static constexpr float kSpreadDegrees = 2.5f;
    static constexpr float kSpreadChangeSeconds = 0.6f;

    explicit BotPlayerInput(std::uint32_t seed) : random(seed) {}

    // Where the target stands now; a different target id restarts the reaction.
    void SeeTarget(std::int32_t targetId, Vector3 point, double now);
    void LoseTarget();
    bool HasTarget() const { return targetId != 0; }

    // Turns the view (from `eye`, looking along `forward`) toward the target as the
    // bot perceives it, over `seconds`. The angle in degrees left between the view
    // and that point, or nothing while the bot has not reacted yet.
    std::optional<float> Aim(Vector3 eye, Vector3 forward, double now, float seconds);

    // Turns toward a direction on the ground (walking with nothing to shoot at).
    void TurnToward(Vector3 forward, Vector3 direction, float seconds);

private:
    struct Sighting {
        double time;
        Vector3 point;
    };
    void TurnBy(float yaw, float pitch, float seconds);

    std::mt19937 random;
    std::int32_t targetId = 0;
    float reactionSeconds = kMinReactionSeconds;
    std::deque<Sighting> sightings;
    Vector2 spread;
    double spreadChangedAt = -1;
};

}  // namespace sf
