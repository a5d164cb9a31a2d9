// The position and rotation part of a networked object's state stream. On the owner's
// device it is handed the body's velocity and yaw speed every physics step and appends
// the pose to each state update; on the other devices it takes those values and moves
// its object towards the received pose, extrapolated along the received velocity and
// yaw speed, so a remote body moves smoothly between updates at the room's send rate.
// Stream layout, appended after whatever the view's other writers put first:
//   position (Vector3), rotation (Quaternion), velocity (Vector3), yaw speed (Float, degrees/s)
#pragma once

#include <cstddef>

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "roomd/wire/Value.h"

namespace sf {

class RoomTransformView : public Component {
public:
    static constexpr std::size_t kValueCount = 4;

    // Owner side, every physics step.
    void SetSynchronizedValues(Vector3 velocity, float turnSpeedDegrees);
    // Owner side: appends the current pose and motion.
    void Write(ValueList& values) const;
    // Remote side: reads the four values at `offset`; false, changing nothing, when
    // they are missing or of the wrong types.
    bool Read(const ValueList& values, std::size_t offset);

    void Update() override;

    // How fast the object closes on the received pose (fraction per second, above 1 is quick).
    float followSpeed = 12;
    // A received pose farther than this is taken at once (a respawn, a teleport).
    float snapDistance = 8;

private:
    Vector3 sentVelocity;
    float sentTurnSpeed = 0;

    bool hasTarget = false;
    Vector3 targetPosition;
    Quaternion targetRotation;
    Vector3 targetVelocity;
    float targetTurnSpeed = 0;
};

}  // namespace sf
