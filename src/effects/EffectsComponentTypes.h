// The scene effect components object files may hold (spinning props,
// windmills, billboards, flickering lamps, dissolving bodies,
// the pointer lock, the wide-screen HUD shift, focusing inputs, step markers),
// with the fields a file may set.
#pragma once

namespace sf {

class ComponentRegistry;

void RegisterEffectsComponentTypes(ComponentRegistry& registry);

}  // namespace sf
