// The state stream of a player body, written by the owner's first-person body
// and read by the third-person bodies on the other devices. Each update is:
//   1 moveState   Int      1 standing, 2 crouching
//   2 weaponType  Int      1 rifle class, 2 shotgun class, 3 melee
//   3 joystick    Vector2  the owner's joystick (x strafe, y forward)
//   4 hp          Int      the owner's hit points
//   5 pose        Bytes    22 bytes, little-endian: position x, y, z (float32),
//                          yaw (uint16, 360/65536 degrees), velocity x, y, z (int16,
//                          cm/s), yaw speed (int16, degrees/s)
// The pose is the transform view's position, rotation, velocity and yaw speed
// packed for the wire (a body turns only about its vertical axis), about a
// third of their plain size, so ten players stay within a phone's budget; the
// reader expands it into the transform view's own four values. A reader
// rejects an update whose values are missing, of other types, out of range or
// not finite, and changes nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/Math.h"
#include "roomd/wire/Value.h"

namespace sf {

struct PlayerState {
    static constexpr std::size_t kValueCount = 4;

    std::int32_t moveState = 1;
    std::int32_t weaponType = 1;
    Vector2 moveJoystick;
    std::int32_t hp = 0;

    void Write(ValueList& values) const;
    // The state at the start of `values`, or nothing (with `error` saying why).
    static std::optional<PlayerState> Read(const ValueList& values, std::string& error);
};

struct CompactPose {
    static constexpr std::size_t kBytes = 22;

    static Value Pack(Vector3 position, Quaternion rotation, Vector3 velocity, float yawSpeed);
    // The transform view's four values (position, rotation, velocity, yaw speed),
    // or nothing when the value is not a pose of finite numbers.
    static std::optional<ValueList> Expand(const Value& pose);
};

}  // namespace sf
