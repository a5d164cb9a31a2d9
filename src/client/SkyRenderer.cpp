/*
 * Colours each pixel by the height of its view ray and by the ray's angle to the sun. Create
 * builds the program and looks up the uniform locations once; Draw then uploads the camera axes
 * and the look on each call, so nothing of the scene is kept between frames. Draw overwrites the
 * colour of the whole viewport and leaves depth testing and blending off, so it has to run before
 * the geometry, and later passes must enable what they need.
 */
#include "client/SkyRenderer.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

// Positions come from gl_VertexID alone, so no vertex buffer is needed. Clipping cuts the
// oversized triangle to the viewport, where screen runs from -1 to 1 on both axes.
const char* kSkyVertexShader = R"(#version 330 core
out vec2 screen;
void main() {
    // One triangle covering the screen: (-1,-1), (3,-1), (-1,3).
    screen = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    gl_Position = vec4(screen, 1.0, 1.0);
}
)";

const char* kSkyFragmentShader = R"(#version 330 core
in vec2 screen;
uniform vec3 forward;  // the view's axes, right and up scaled to the edges of the screen
uniform vec3 right;
uniform vec3 up;
uniform vec3 skyTop;
uniform vec3 skyHorizon;
uniform vec3 fogColor;
uniform vec3 sunDirection;
uniform vec3 sunColor;
out vec4 fragment;
void main() {
    vec3 ray = normalize(forward + screen.x * right + screen.y * up);
    float height = ray.y;
    vec3 sky = mix(skyHorizon, skyTop, smoothstep(0.0, 0.55, height));
    // Below the horizon the fog colour, so far fogged ground meets the sky without a seam.
    vec3 colour = mix(fogColor, sky, smoothstep(-0.03, 0.08, height));
    float towardSun = max(dot(ray, -sunDirection), 0.0);
    colour += sunColor * (0.9 * smoothstep(0.9993, 0.9997, towardSun) + 0.15 * pow(towardSun, 24.0));
    fragment = vec4(min(colour, vec3(1.0)), 1.0);
}
)";

void SetColor(GLint location, Color color) { glUniform3f(location, color.r, color.g, color.b); }
void SetVector(GLint location, Vector3 v) { glUniform3f(location, v.x, v.y, v.z); }

}  // namespace

std::unique_ptr<SkyRenderer> SkyRenderer::Create() {
    std::unique_ptr<SkyRenderer> sky(new SkyRenderer());
    sky->program = GlProgram::Build("sky", kSkyVertexShader, kSkyFragmentShader);
    // Returning here destroys the half-built object; its vertex array name is still 0, which
    // glDeleteVertexArrays ignores.
    if (!sky->program) return nullptr;
    sky->forwardLocation = sky->program->Uniform("forward");
    sky->rightLocation = sky->program->Uniform("right");
    sky->upLocation = sky->program->Uniform("up");
    sky->topLocation = sky->program->Uniform("skyTop");
    sky->horizonLocation = sky->program->Uniform("skyHorizon");
    sky->fogLocation = sky->program->Uniform("fogColor");
    sky->sunDirectionLocation = sky->program->Uniform("sunDirection");
    sky->sunColorLocation = sky->program->Uniform("sunColor");
    glGenVertexArrays(1, &sky->emptyVertexArray);
    return sky;
}

SkyRenderer::~SkyRenderer() { glDeleteVertexArrays(1, &emptyVertexArray); }

void SkyRenderer::Draw(const ViewFrustum& view, const SceneLook& look) const {
    // Distance from the view's centre to its top edge at depth 1: 60 degrees gives tan 30 = 0.577,
    // and an aspect of 2 makes the right axis 1.155 long. The clamp keeps the tangent positive and
    // finite.
    const float tangent = std::tan(std::clamp(view.fieldOfView, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    program->Use();
    SetVector(forwardLocation, view.rotation * Vector3::Forward());
    SetVector(rightLocation, view.rotation * Vector3::Right() * (tangent * view.aspect));
    SetVector(upLocation, view.rotation * Vector3::Up() * tangent);
    SetColor(topLocation, look.skyTop);
    SetColor(horizonLocation, look.skyHorizon);
    SetColor(fogLocation, look.fogColor);
    SetVector(sunDirectionLocation, look.sunDirection);
    SetColor(sunColorLocation, look.sunColor);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // A depth clear also obeys the mask, so leaving it off would stop the next one from working.
    glDepthMask(GL_TRUE);
}

}  // namespace sf
