// The framebuffer the 3D scene is drawn into when its quality asks for a
// resolution below the window's or for multisampling: colour and depth at the
// scene's size, resolved and scaled onto the window's framebuffer afterwards,
// so the widgets on top stay sharp at the window's own size. Needs a current
// OpenGL 3.3 context for its life.
#pragma once

#include <GL/glcorearb.h>

namespace sf {

class SceneRenderTarget {
public:
    SceneRenderTarget() = default;
    ~SceneRenderTarget();
    SceneRenderTarget(const SceneRenderTarget&) = delete;
    SceneRenderTarget& operator=(const SceneRenderTarget&) = delete;

    // Makes the buffers for this size and sample count (clamped to what the
    // driver offers) unless they already are; false (logged once per change)
    // when the driver refuses them.
    bool Prepare(int width, int height, int samples);
    int width() const { return widthValue; }
    int height() const { return heightValue; }
    int samples() const { return samplesValue; }

    // Draws go into the target (its whole size) until Present.
    void Bind() const;
    // Resolves the samples and scales the picture onto the framebuffer that
    // destination names, filling destinationWidth x destinationHeight; leaves it bound.
    void Present(GLuint destination, int destinationWidth, int destinationHeight) const;

private:
    void Release();

    int widthValue = 0;
    int heightValue = 0;
    int samplesValue = 0;
    bool isComplete = false;
    GLuint drawFramebuffer = 0;
    GLuint drawColour = 0;
    GLuint drawDepth = 0;
    // Only with multisampling: the single-sample copy the picture is scaled from.
    GLuint resolveFramebuffer = 0;
    GLuint resolveColour = 0;
};

}  // namespace sf
