#include "app/application/GameComponentTypes.h"

#include "offline/OfflineComponentTypes.h"
#include "platform/content/PlatformComponentTypes.h"

namespace sf {

ComponentRegistry GameComponentTypes() {
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterOfflineComponentTypes(registry);
    return registry;
}

}  // namespace sf
