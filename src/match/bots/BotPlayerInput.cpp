/*
 * Produces the bot's view movement from a short history of target sightings. SeeTarget adds the
 * newest sighting and drops outdated ones, so the front of the queue is what the bot perceives,
 * and Aim steers toward that older point. Aim and TurnToward both work out a yaw and pitch
 * difference in degrees and pass it to TurnBy, which limits the speed. Sightings must arrive in
 * time order, on the same clock that Aim is given.
 */
#include "match/bots/BotPlayerInput.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

constexpr float kDegrees = 57.29578f;

float YawOf(Vector3 direction) { return std::atan2(direction.x, direction.z) * kDegrees; }

float PitchOf(Vector3 direction) {
    const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    return std::atan2(direction.y, flat) * kDegrees;
}

// Brings an angle into -180 up to but not including 180, so a turn takes the short way round: 350
// becomes 530, then 170, then -10. fmod keeps the sign of its input, hence the correction for
// negatives.
float Wrapped(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

}  // namespace

void BotPlayerInput::SeeTarget(std::int32_t id, Vector3 point, double now) {
    if (id != targetId) {
        targetId = id;
        sightings.clear();
        reactionSeconds =
            std::uniform_real_distribution<float>(kMinReactionSeconds, kMaxReactionSeconds)(random);
    }
    sightings.push_back({now, point});
    // Only what is older than the reaction time matters, plus the one sighting just before it.
    while (sightings.size() > 2 && sightings[1].time <= now - reactionSeconds) sightings.pop_front();
}

void BotPlayerInput::LoseTarget() {
    // Zero stands for no target, so real ids must not be 0. Seeing the same id again after this
    // draws a new reaction time.
    targetId = 0;
    sightings.clear();
}

std::optional<float> BotPlayerInput::Aim(Vector3 eye, Vector3 forward, double now, float seconds) {
    // With a reaction of 0.3 s at time 10.0, the front sighting must date from 9.7 or earlier.
    if (sightings.empty() || sightings.front().time > now - reactionSeconds) return std::nullopt;
    if (now - spreadChangedAt >= kSpreadChangeSeconds) {
        std::normal_distribution<float> wander(0.0f, kSpreadDegrees);
        spread = {wander(random), wander(random)};
        spreadChangedAt = now;
    }
    const Vector3 toTarget = sightings.front().point - eye;
    if (toTarget.Magnitude() < 1e-3f) return std::nullopt;
    const float yaw = Wrapped(YawOf(toTarget) + spread.x - YawOf(forward));
    const float pitch = PitchOf(toTarget) + spread.y - PitchOf(forward);
    TurnBy(yaw, pitch, seconds);
    // Measured before this call's turn and with the spread included.
    return std::sqrt(yaw * yaw + pitch * pitch);
}

void BotPlayerInput::TurnToward(Vector3 forward, Vector3 direction, float seconds) {
    if (Vector3{direction.x, 0, direction.z}.Magnitude() < 1e-3f) return;
    // The negated pitch brings the view back to level while walking.
    TurnBy(Wrapped(YawOf(direction) - YawOf(forward)), -PitchOf(forward), seconds);
}

void BotPlayerInput::TurnBy(float yaw, float pitch, float seconds) {
    // At 0.02 s this allows 4.4 degrees on each axis. Negative time is raised to zero because
    // clamp needs its lower bound no greater than its upper.
    const float most = kTurnDegreesPerSecond * std::max(seconds, 0.0f);
    Look({std::clamp(yaw, -most, most), std::clamp(pitch, -most, most)});
}

}  // namespace sf
