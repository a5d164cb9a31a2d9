// The state stream of a player body, written by the owner's first-person body
// and read by the third-person bodies on the other devices. Each update is:
//   1 moveState   Int      1 standing, 2 crouching
//   2 weaponType  Int      1 rifle class, 2 shotgun class, 3 melee
//   3 joystick    Vector2  the owner's joystick (x strafe, y forward)
//   4 hp          Int      the owner's hit points
// followed by the transform view's four values (RoomTransformView). A reader
// rejects an update whose values are missing, of other types, out of range or
// not finite, and changes nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Math.h"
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

}  // namespace sf
