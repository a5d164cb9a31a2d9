// Turning the home's preview: RotateCharacter turns the character stand about its
// vertical axis while a finger (or the mouse) drags across its widget, following one
// pointer at a time; RotateCharacterAndBG does the same and turns a background the
// other way at a sixth of the drag, which turns on its own at `defaultRotate`
// degrees a second while nothing drags it; RotateCameraHome swings the home camera around a centre point
// at `speed` degrees per second, reversing at its two yaw limits.
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/ui/PointerEvents.h"

namespace sf {

class Transform;

class RotateCharacter : public Component, public PointerHandler {
public:
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

    Transform* player = nullptr;  // the object turned; the "PlayerPos" object when not set
    float rotateByX = 0.5f;       // degrees per canvas unit of horizontal drag
    int fingerId = -1;            // the pointer followed; -1 = none
};

class RotateCharacterAndBG : public Component, public PointerHandler {
public:
    static constexpr float kBackgroundShare = 1.0f / 6.0f;

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void Update() override;

    Transform* player = nullptr;   // the model turned; the "ArmoryPlayerPos" object when not set
    Transform* worldBG = nullptr;  // the background turned with it; none when not set
    float rotateByX = 0.5f;        // degrees per canvas unit of horizontal drag
    int fingerId = -1;             // the pointer followed; -1 = none
    float defaultRotate = 1;       // degrees per second while nothing drags

private:
    Transform* Player();
};

class RotateCameraHome : public Component {
public:
    static constexpr float kUpperYaw = -15;
    static constexpr float kLowerYaw = -40;

    void Start() override;
    void Update() override;
    // One step of `deltaTime` seconds (Update's work, for tests).
    void Swing(float deltaTime);
    // The camera's yaw mapped to -180..180 degrees.
    float Yaw() const;

    Vector3 centerPoint{0, 1.1f, 0};
    float speed = 1;
    float currSpeed = 0;
    float currY = 0;
};

}  // namespace sf
