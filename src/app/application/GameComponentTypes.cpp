#include "app/application/GameComponentTypes.h"

#include "home/HomeScene.h"
#include "platform/content/PlatformComponentTypes.h"

namespace sf {

ComponentRegistry GameComponentTypes() {
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterHomeComponentTypes(registry);
    return registry;
}

}  // namespace sf
