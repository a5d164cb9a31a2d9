// MeshRenderer, SceneEnvironment, Camera and Light as object files set them.
#include "platform/content/ComponentRegistry.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SceneEnvironment.h"

namespace sf {

// Settings given in a file overwrite members on a component that already exists, so a field the
// file omits keeps the value the class gave it.
void RegisterGraphicsComponentTypes(ComponentRegistry& registry) {
    // The names in both Enum lists stand for positions, so their order must match the C++ enums:
    // "wedge" sets mesh to value 1. A name put in the middle would silently shift the meaning of
    // all names after it.
    registry.Register<MeshRenderer>("MeshRenderer")
        .Enum("mesh", {"box", "wedge", "cylinder", "capsule", "sphere"}, &MeshRenderer::mesh)
        .Vec3("size", &MeshRenderer::size)
        .Vec3("center", &MeshRenderer::center)
        .Color("color", [](MeshRenderer& renderer, Color color) { renderer.material.color = color; })
        .Enum("pattern", {"auto", "plain", "planks", "bricks", "plates", "tiles", "grain", "stripes"},
              [](MeshRenderer& renderer, int pattern) {
                  // A member pointer cannot reach into the nested material, hence the function. It
                  // receives the bare index, so "planks" arrives as 2 and is cast here.
                  renderer.material.pattern = static_cast<SurfacePattern>(pattern);
              })
        .Bool("emissive",
              [](MeshRenderer& renderer, bool emissive) { renderer.material.isEmissive = emissive; })
        .Bool("castShadows", &MeshRenderer::castsShadows);

    registry.Register<SceneEnvironment>("SceneEnvironment")
        .Color("skyTop", &SceneEnvironment::skyTop)
        .Color("skyHorizon", &SceneEnvironment::skyHorizon)
        .Color("fogColor", &SceneEnvironment::fogColor)
        .Float("fogStart", &SceneEnvironment::fogStart)
        .Float("fogEnd", &SceneEnvironment::fogEnd)
        .Vec3("sunDirection", &SceneEnvironment::sunDirection)
        .Color("sunColor", &SceneEnvironment::sunColor)
        .Float("ambient", &SceneEnvironment::ambient);

    registry.Register<Camera>("Camera")
        .Float("fieldOfView", &Camera::fieldOfView)
        .Float("nearClipPlane", &Camera::nearClipPlane)
        .Float("farClipPlane", &Camera::farClipPlane);

    // Read through ReadFieldValue, color parts must lie in 0-1, while intensity and range take any
    // finite float.
    registry.Register<Light>("Light")
        .Color("color", &Light::color)
        .Float("intensity", &Light::intensity)
        .Float("range", &Light::range);
}

}  // namespace sf
