// Animator and the legacy Animation as object files set them.
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/PlatformComponentTypes.h"

namespace sf {

void RegisterAnimationComponentTypes(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator")
        .ResourcePath("controller", &Animator::controller)
        .Bool("applyRootMotion", &Animator::applyRootMotion)
        .Float("speed", &Animator::speed);
    registry.Register<Animation>("Animation").ResourcePath("clipSet", &Animation::clipSet);
}

}  // namespace sf
