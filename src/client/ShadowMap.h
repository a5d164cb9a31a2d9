// The sun's shadow map: the depth of every caster as seen from a directional
// light, in a square depth texture that the forward pass samples with
// percentage-closer filtering (the caller draws the casters with its own depth
// program between BeginDepthPass and EndDepthPass). The light's box is fitted each frame around the
// part of the camera's view within the shadow distance (plus the casters up to
// one distance toward the sun) and snapped to whole texels, so shadows stand
// still while the camera turns or walks. Needs a current OpenGL 3.3 context for
// its life; a depth pass restores the framebuffer and viewport it found.
#pragma once

#include <GL/glcorearb.h>

#include <memory>

#include "client/Matrix4.h"

namespace sf {

// What the light fit needs of the camera: its pose and lens.
struct ViewFrustum {
    Vector3 eye;
    Quaternion rotation;
    float fieldOfView = 60;  // vertical, degrees
    float aspect = 1;
    float nearClip = 0.3f;
    float farClip = 1000;
};

class ShadowMap {
public:
    // Null (after a logged reason) when the shader or the depth framebuffer is refused.
    static std::unique_ptr<ShadowMap> Create(int size);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    int size() const { return sizeValue; }

    // World to the light's clip space for the slice of the view up to distance;
    // lightDirection is the way the light travels (normalised here).
    static Matrix4 FitLight(const ViewFrustum& view, Vector3 lightDirection, float distance, int size);
    // The world size of one texel of the map fitted by FitLight.
    static float TexelWorldSize(const ViewFrustum& view, float distance, int size);

    // Draws go to the map's depth only until EndDepthPass.
    void BeginDepthPass();
    void EndDepthPass();
    // Binds the depth texture, set up for shadow comparisons, to this texture unit.
    void BindTexture(GLenum unit) const;

private:
    ShadowMap() = default;

    int sizeValue = 0;
    GLuint framebuffer = 0;
    GLuint depthTexture = 0;
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {0, 0, 1, 1};
};

}  // namespace sf
