#include "combat/PlayerStateStream.h"

#include <cmath>

namespace sf {

void PlayerState::Write(ValueList& values) const {
    values.emplace_back(moveState);
    values.emplace_back(weaponType);
    values.emplace_back(moveJoystick);
    values.emplace_back(hp);
}

std::optional<PlayerState> PlayerState::Read(const ValueList& values, std::string& error) {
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
    if (!std::isfinite(state.moveJoystick.x) || !std::isfinite(state.moveJoystick.y)) {
        error = "state update with a joystick that is not finite";
        return std::nullopt;
    }
    return state;
}

}  // namespace sf
