#include "app/application/GameComponentTypes.h"

#include "platform/content/PlatformComponentTypes.h"

namespace sf {

ComponentRegistry GameComponentTypes() {
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    return registry;
}

}  // namespace sf
