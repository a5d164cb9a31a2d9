/*
 * Fills a component registry with the platform's types by running each area's registration in
 * turn, all on the same registry passed in.
 */
#include "platform/content/PlatformComponentTypes.h"

namespace sf {

void RegisterPlatformComponentTypes(ComponentRegistry& registry) {
    RegisterPhysicsComponentTypes(registry);
    RegisterGraphicsComponentTypes(registry);
    RegisterNavigationComponentTypes(registry);
    RegisterAudioComponentTypes(registry);
    RegisterAnimationComponentTypes(registry);
    RegisterUiComponentTypes(registry);
    RegisterCharacterComponentTypes(registry);
}

}  // namespace sf
