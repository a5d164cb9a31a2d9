/*
 * Fills a new registry on each call and returns it by value; Application::Run declares it before
 * the ObjectFileLoader that takes it, so it outlives the loader.
 */
#include "app/application/GameComponentTypes.h"

#include "combat/CombatComponentTypes.h"
#include "home/HomeScene.h"
#include "offline/OfflineComponentTypes.h"
#include "platform/content/PlatformComponentTypes.h"

namespace sf {

ComponentRegistry GameComponentTypes() {
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterCombatComponentTypes(registry);
    RegisterHomeComponentTypes(registry);
    RegisterOfflineComponentTypes(registry);
    return registry;
}

}  // namespace sf
