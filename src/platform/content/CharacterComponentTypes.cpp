// CharacterController as object files set it: the capsule's size, step and
// slope are read when the object wakes, so a file sets them with the component.
#include "platform/character/CharacterController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/PlatformComponentTypes.h"

namespace sf {

void RegisterCharacterComponentTypes(ComponentRegistry& registry) {
    registry.Register<CharacterController>("CharacterController")
        .Float("radius", &CharacterController::radius)
        .Float("height", &CharacterController::height)
        .Float("stepHeight", &CharacterController::stepHeight)
        .Float("slopeLimit", &CharacterController::slopeLimit)
        .Bool("useGravity", &CharacterController::useGravity)
        .Vec3("gravity", &CharacterController::gravity);
}

}  // namespace sf
