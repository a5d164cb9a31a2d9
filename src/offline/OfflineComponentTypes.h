// The offline components object files may hold (zombie and chicken templates,
// the HUD's danger indicators, the offline controller, the mission board and
// its rows), with the fields a file may set.
#pragma once

namespace sf {

class ComponentRegistry;

void RegisterOfflineComponentTypes(ComponentRegistry& registry);

}  // namespace sf
