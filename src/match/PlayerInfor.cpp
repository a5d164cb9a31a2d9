/*
 * Computes what a name plate shows and where: the shortened name, the bar's fill, the turn toward
 * the camera and, in ScreenPoint, the plate's place on screen. Only Update touches the transform,
 * and it waits until a camera is set.
 */
#include "match/PlayerInfor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace sf {

std::string PlayerInfor::CutName(const std::string& text) {
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < text.size() && characters < kMaxNameCharacters) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the character's length: 0xE1 steps over 3 bytes. A stray
        // continuation byte counts as one character, so the loop still advances.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        at = std::min(text.size(), at + length);
        ++characters;
    }
    return text.substr(0, at);
}

void PlayerInfor::SetPlayerName(const std::string& text) { name = CutName(text); }

// NaN would pass through clamp, so a value that is not finite empties the bar.
void PlayerInfor::UpdateHPBar(float v) { fill = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

float PlayerInfor::FacingYaw(Vector3 plate, Vector3 camera) {
    const float dx = camera.x - plate.x;
    const float dz = camera.z - plate.z;
    if (dx == 0 && dz == 0) return 0;
    // With x as the first argument, yaw 0 faces +z and a camera toward +x gives 90.
    return std::atan2(dx, dz) * 57.2957795f;
}

void PlayerInfor::Update() {
    if (!CamTranform) return;
    transform().SetRotation(Quaternion::Euler(0, FacingYaw(transform().position(), CamTranform->position()), 0));
}

std::optional<Vector2> ScreenPoint(const Transform& camera, float fieldOfViewDegrees, Vector2 screen, Vector3 world) {
    const Vector3 offset = world - camera.position();
    const float depth = Dot(offset, camera.forward());
    // Written as a negated comparison so that a NaN depth is refused as well.
    if (!(depth > 0.05f) || screen.y <= 0) return std::nullopt;
    const float halfHeight = std::tan(fieldOfViewDegrees * 0.5f * 0.0174532925f) * depth;
    const float halfWidth = halfHeight * screen.x / screen.y;
    const float x = Dot(offset, camera.right()) / halfWidth;
    const float y = Dot(offset, camera.up()) / halfHeight;
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return Vector2{(x + 1) * 0.5f * screen.x, (y + 1) * 0.5f * screen.y};
}

}  // namespace sf
