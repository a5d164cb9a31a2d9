// The combat components object files may hold (the first-person players, the
// remote bodies, the weapons of both views, bullets and the remote grenade,
// and the transform view the bodies synchronise through), with the fields and
// object references a file may set.
#pragma once

namespace sf {

class ComponentRegistry;

void RegisterCombatComponentTypes(ComponentRegistry& registry);

}  // namespace sf
