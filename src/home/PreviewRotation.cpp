/*
 * Turns pointer drags into rotation of a preview model and swings the home camera to and fro. The
 * two drag components claim a pointer in OnBeginDrag, obey only that one in OnDrag and free it in
 * OnEndDrag. The camera needs no input: each Update turns it one step around the centre point.
 */
#include "home/PreviewRotation.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace sf {

void RotateCharacter::OnBeginDrag(const PointerEvent& event) {
    // A second finger is ignored until the first is lifted, so two fingers cannot both turn the
    // model.
    if (fingerId == -1) fingerId = event.pointerId;
}

void RotateCharacter::OnDrag(const PointerEvent& event) {
    if (event.pointerId != fingerId) return;
    if (player == nullptr) {
        if (GameObject* stand = engine().Find("PlayerPos", true)) player = &stand->transform();
    }
    // Dragging 20 units to the right at 0.5 turns the stand by -10 degrees.
    if (player != nullptr) player->Rotate({0, -event.delta.x * rotateByX, 0});
}

void RotateCharacter::OnEndDrag(const PointerEvent& event) {
    if (event.pointerId == fingerId) fingerId = -1;
}

void RotateCharacterAndBG::OnBeginDrag(const PointerEvent& event) {
    if (fingerId == -1) fingerId = event.pointerId;
}

void RotateCharacterAndBG::OnDrag(const PointerEvent& event) {
    if (event.pointerId != fingerId) return;
    if (Transform* model = Player()) model->Rotate({0, -event.delta.x * rotateByX, 0});
    // A drag of 60 units turns the background by +10 degrees while the model turns by -30.
    if (worldBG != nullptr) worldBG->Rotate({0, event.delta.x * kBackgroundShare, 0});
}

void RotateCharacterAndBG::OnEndDrag(const PointerEvent& event) {
    if (event.pointerId == fingerId) fingerId = -1;
}

void RotateCharacterAndBG::Update() {
    if (fingerId == -1 && worldBG != nullptr)
        worldBG->Rotate({0, defaultRotate * engine().time().deltaTime, 0});
}

Transform* RotateCharacterAndBG::Player() {
    if (player == nullptr) {
        if (GameObject* stand = engine().Find("ArmoryPlayerPos", true)) player = &stand->transform();
    }
    return player;
}

void RotateCameraHome::Start() { currSpeed = speed; }

void RotateCameraHome::Update() { Swing(engine().time().deltaTime); }

float RotateCameraHome::Yaw() const {
    float yaw = std::fmod(transform().eulerAngles().y, 360.0f);
    // Brings the angle into the range of the limits: 330 becomes -30, which lies between -40 and
    // -15.
    if (yaw > 180) yaw -= 360;
    if (yaw < -180) yaw += 360;
    return yaw;
}

void RotateCameraHome::Swing(float deltaTime) {
    // Covers a call to Swing before Start has copied the speed.
    if (currSpeed == 0) currSpeed = speed;
    const float yaw = Yaw();
    // Reverses only while moving outwards. At -14.9 a positive speed flips once; on the next frame
    // it is negative, so the camera returns instead of flipping again while still past the limit.
    if ((currSpeed > 0 && yaw > kUpperYaw) || (currSpeed < 0 && yaw < kLowerYaw)) currSpeed = -currSpeed;
    const float step = currSpeed * deltaTime;
    const Quaternion turn = Quaternion::AngleAxis(step, Vector3::Up());
    Transform& camera = transform();
    // Position and rotation take the same turn, so the centre point keeps its place in the view.
    camera.SetPosition(centerPoint + turn * (camera.position() - centerPoint));
    camera.SetRotation(turn * camera.rotation());
    currY = Yaw();
}

}  // namespace sf
