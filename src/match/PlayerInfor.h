// The name plate over a remote body: green bar and friendly label for a team
// mate, red for an enemy, the name cut to 20 characters, an hp bar that shrinks
// toward one end, and each frame the plate upright and turned about the vertical
// axis to face the camera at the plate's own height. The HUD draws it on screen
// where the plate stands (ScreenPoint), in the plate's colour and text.
#pragma once

#include <optional>
#include <string>

#include "base/Math.h"
#include "platform/engine/Component.h"

namespace sf {

class PlayerInfor : public Component {
public:
    static constexpr std::size_t kMaxNameCharacters = 20;

    Transform* CamTranform = nullptr;
    bool isRed = true;

    void SetBlue() { isRed = false; }
    void SetRed() { isRed = true; }
    void SetPlayerName(const std::string& name);
    void SetCameraTranform(Transform* camera) { CamTranform = camera; }
    // v in 0..1 (clamped): bar scale (v × 0.5, 0.05, 0.5) at ((0.5 − v × 0.5) × 0.5, 0.032, 0.01).
    void UpdateHPBar(float v);
    void Update() override;

    const std::string& shownName() const { return name; }
    float hpFill() const { return fill; }
    Vector3 barScale() const { return {fill * 0.5f, 0.05f, 0.5f}; }
    Vector3 barPosition() const { return {(0.5f - fill * 0.5f) * 0.5f, 0.032f, 0.01f}; }

    // The yaw in degrees that turns an upright plate at `plate` to face `camera`.
    static float FacingYaw(Vector3 plate, Vector3 camera);
    // The first characters of a name (whole UTF-8 characters, at most 20).
    static std::string CutName(const std::string& name);

private:
    std::string name;
    float fill = 1;
};

// Where a world point shows on a screen of `screen` pixels (y up) through a
// camera with that pose and vertical field of view; nothing behind the camera.
std::optional<Vector2> ScreenPoint(const Transform& camera, float fieldOfViewDegrees, Vector2 screen, Vector3 world);

}  // namespace sf
