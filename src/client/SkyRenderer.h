// The sky behind a 3D scene: one full-screen triangle whose colour runs from
// the fog colour below the horizon through the horizon's colour to the top's,
// with a soft sun where the light comes from. Needs a current OpenGL 3.3
// context for its life; draws without touching the depth buffer.
#pragma once

#include <GL/glcorearb.h>

#include <memory>

#include "client/GlProgram.h"
#include "client/SceneLook.h"
#include "client/ShadowMap.h"

namespace sf {

class SkyRenderer {
public:
    // Null (after a logged reason) when the shader is refused.
    static std::unique_ptr<SkyRenderer> Create();
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    // Fills the bound framebuffer's viewport with the sky seen through view.
    void Draw(const ViewFrustum& view, const SceneLook& look) const;

private:
    SkyRenderer() = default;

    std::unique_ptr<GlProgram> program;
    GLuint emptyVertexArray = 0;  // the core profile draws only with one bound
    GLint forwardLocation = -1, rightLocation = -1, upLocation = -1, topLocation = -1, horizonLocation = -1,
          fogLocation = -1, sunDirectionLocation = -1, sunColorLocation = -1;
};

}  // namespace sf
