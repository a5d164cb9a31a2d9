/*
 * Converts player state and pose to and from the values sent between devices. PlayerState travels
 * as four typed values, and Read() checks them before a state is handed out. CompactPose packs a
 * pose into a fixed byte layout with rounded angles and speeds, and Expand() turns it back into
 * separate values. Writer and reader must keep the same field order in both formats.
 */
#include "combat/PlayerStateStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Transform.h"

namespace sf {

void PlayerState::Write(ValueList& values) const {
    values.emplace_back(moveState);
    values.emplace_back(weaponType);
    values.emplace_back(moveJoystick);
    values.emplace_back(hp);
}

std::optional<PlayerState> PlayerState::Read(const ValueList& values, std::string& error) {
    // The size test comes first so that the indexing after it stays in bounds. Extra values at the
    // end are accepted and ignored.
    if (values.size() < kValueCount || !values[0].IsInt() || !values[1].IsInt() ||
        values[2].Type() != ValueType::Vector2 || !values[3].IsInt()) {
        error = "state update is not (int, int, vector2, int)";
        return std::nullopt;
    }
    PlayerState state;
    state.moveState = values[0].AsInt();
    state.weaponType = values[1].AsInt();
    state.moveJoystick = values[2].AsVector2();
    state.hp = values[3].AsInt();
    if (state.moveState != 1 && state.moveState != 2) {
        error = "state update with move state " + std::to_string(state.moveState);
        return std::nullopt;
    }
    if (state.weaponType < 1 || state.weaponType > 3) {
        error = "state update with weapon type " + std::to_string(state.weaponType);
        return std::nullopt;
    }
    // A NaN or infinite joystick would spread through whatever is computed from it, so the whole
    // update is refused.
    if (!std::isfinite(state.moveJoystick.x) || !std::isfinite(state.moveJoystick.y)) {
        error = "state update with a joystick that is not finite";
        return std::nullopt;
    }
    return state;
}

namespace {

template <class T>
void Put(ByteArray& bytes, T value) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // The wire is little-endian, as every platform we ship on.
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Reads at the offset and moves it on, without a bounds check: the caller must have checked the
// size, and the calls must follow the order of the Put() calls in Pack().
template <class T>
T Take(const ByteArray& bytes, std::size_t& at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return value;
}

// Clamped before the cast, since converting an out-of-range float to int16 is undefined. At scale
// 100, 1.234 becomes 123 and speeds stop at 327.67 either way.
std::int16_t Quantise(float value, float scale) {
    const float scaled = std::round(value * scale);
    return static_cast<std::int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
}

}  // namespace

Value CompactPose::Pack(Vector3 position, Quaternion rotation, Vector3 velocity, float yawSpeed) {
    ByteArray bytes;
    bytes.reserve(kBytes);
    Put(bytes, position.x);
    Put(bytes, position.y);
    Put(bytes, position.z);
    float yaw = Transform::ToEulerAngles(rotation).y;
    // Brings the yaw into one positive turn: -90 stays -90 after fmod and becomes 270 below.
    yaw = std::fmod(std::isfinite(yaw) ? yaw : 0.0f, 360.0f);
    if (yaw < 0) yaw += 360.0f;
    // A full turn maps to 65536 steps, so 270 degrees becomes 49152. A yaw just under 360 rounds
    // up to 65536, and the mask wraps it to 0, the same heading.
    Put(bytes,
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::round(yaw / 360.0f * 65536.0f)) & 0xFFFF));
    Put(bytes, Quantise(velocity.x, 100));
    Put(bytes, Quantise(velocity.y, 100));
    Put(bytes, Quantise(velocity.z, 100));
    Put(bytes, Quantise(std::isfinite(yawSpeed) ? yawSpeed : 0.0f, 1));
    return Value(std::move(bytes));
}

std::optional<ValueList> CompactPose::Expand(const Value& pose) {
    const ByteArray* bytes = pose.Bytes();
    // An exact size match is what makes the unchecked Take() calls below stay inside the array.
    if (!bytes || bytes->size() != kBytes) return std::nullopt;
    std::size_t at = 0;
    Vector3 position;
    position.x = Take<float>(*bytes, at);
    position.y = Take<float>(*bytes, at);
    position.z = Take<float>(*bytes, at);
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return std::nullopt;
    // Reverses the packing: 49152 gives 270 degrees again, within about 0.003 degrees of the yaw
    // sent.
    const float yaw = static_cast<float>(Take<std::uint16_t>(*bytes, at)) * (360.0f / 65536.0f);
    Vector3 velocity;
    velocity.x = Take<std::int16_t>(*bytes, at) / 100.0f;
    velocity.y = Take<std::int16_t>(*bytes, at) / 100.0f;
    velocity.z = Take<std::int16_t>(*bytes, at) / 100.0f;
    const float yawSpeed = Take<std::int16_t>(*bytes, at);
    // Only yaw was sent, so the rebuilt rotation has no pitch or roll.
    return ValueList{Value(position), Value(Quaternion::Euler(0, yaw, 0)), Value(velocity), Value(yawSpeed)};
}

}  // namespace sf
