/*
 * Holds a depth texture drawn from the sun's side and computes the light matrix that covers the
 * part of the view where shadows show. The fit wraps that slice of the view in a sphere and snaps
 * its centre to whole texels, so shadow edges do not crawl as the camera moves. In a frame the
 * order is FitLight, BeginDepthPass, the casters' draws, EndDepthPass, then BindTexture for the
 * shader that compares against the map. Begin stores the caller's framebuffer and viewport in the
 * object and End restores them, so the two must be paired.
 */
#include "client/ShadowMap.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/Log.h"

namespace sf {
namespace {

// A sphere rather than a tight box: its radius does not depend on where the camera looks, so the
// size of a texel in the world stays the same while the view turns.
struct BoundingSphere {
    Vector3 center;
    float radius = 1;
};

// Around the slice of the view from its near plane to the shadow distance.
BoundingSphere SliceSphere(const ViewFrustum& view, float distance) {
    const float nearClip = std::max(view.nearClip, 0.01f);
    // Shadows reach no farther than the view itself, and the slice is at least 0.1 deep: near 0.3,
    // far 1000 and distance 60 give 0.3 to 60.
    const float farClip = std::clamp(distance, nearClip + 0.1f, std::max(view.farClip, nearClip + 0.1f));
    // Half the vertical angle in radians: 60 degrees gives tan 30 = 0.577, the half height of the
    // view at depth 1.
    const float tangent = std::tan(std::clamp(view.fieldOfView, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f);
    const Vector3 forward = view.rotation * Vector3::Forward();
    const Vector3 right = view.rotation * Vector3::Right();
    const Vector3 up = view.rotation * Vector3::Up();
    std::array<Vector3, 8> corners;
    std::size_t count = 0;
    for (const float depth : {nearClip, farClip}) {
        const float halfHeight = depth * tangent;
        const float halfWidth = halfHeight * std::max(view.aspect, 0.01f);
        for (const float sideX : {-1.0f, 1.0f}) {
            for (const float sideY : {-1.0f, 1.0f}) {
                corners[count++] =
                    view.eye + forward * depth + right * (halfWidth * sideX) + up * (halfHeight * sideY);
            }
        }
    }
    BoundingSphere sphere;
    sphere.center = Vector3::Zero();
    // The mean of the corners is not the centre of the smallest sphere, but the radius is the
    // largest distance from it, so all eight corners are inside.
    for (const Vector3& corner : corners) sphere.center = sphere.center + corner * (1.0f / corners.size());
    sphere.radius = 0;
    for (const Vector3& corner : corners)
        sphere.radius = std::max(sphere.radius, Distance(corner, sphere.center));
    // Rounded up so the texel size does not flicker with float noise.
    sphere.radius = std::ceil(sphere.radius * 16.0f) / 16.0f;
    // A farthest corner at 10.01 gives a radius of ceil(160.16) / 16 = 10.0625.
    return sphere;
}

}  // namespace

std::unique_ptr<ShadowMap> ShadowMap::Create(int size) {
    std::unique_ptr<ShadowMap> map(new ShadowMap());
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // The result can differ from the size asked for, so callers should work with size().
    map->sizeValue = std::clamp(size, 16, std::max(largest, 16));
    glGenTextures(1, &map->depthTexture);
    glBindTexture(GL_TEXTURE_2D, map->depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, map->sizeValue, map->sizeValue, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a comparing sampler gives a 2x2 filter per tap for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Beyond the map nothing casts: the border is the farthest depth.
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Makes a lookup return the result of a comparison, as sampler2DShadow requires: 1 where the
    // surface is no farther from the sun than the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &map->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, map->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map->depthTexture, 0);
    // There is no colour attachment; in OpenGL 3.3 the framebuffer can count as incomplete unless
    // both colour buffers are set to none.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool isComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!isComplete) {
        LogError("Shadow map of " + std::to_string(map->sizeValue) + " texels refused; shadows stay off");
        return nullptr;
    }
    return map;
}

ShadowMap::~ShadowMap() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &depthTexture);
}

// Must use the same sphere and division as FitLight, as the shader's offset is scaled by it. A
// radius of 32 on 2048 texels gives 0.03125.
float ShadowMap::TexelWorldSize(const ViewFrustum& view, float distance, int size) {
    return 2 * SliceSphere(view, distance).radius / static_cast<float>(std::max(size, 1));
}

Matrix4 ShadowMap::FitLight(const ViewFrustum& view, Vector3 lightDirection, float distance, int size) {
    const BoundingSphere sphere = SliceSphere(view, distance);
    // A zero direction cannot be normalised, so the light then shines straight down.
    const Vector3 toward =
        lightDirection.SqrMagnitude() > 0 ? lightDirection.Normalized() : Vector3{0, -1, 0};
    // The light's view sits at the world's origin and not at the camera, so the texel grid used
    // for snapping is fixed in the world.
    const Matrix4 lightView = Matrix4::View(Vector3::Zero(), Quaternion::LookRotation(toward));
    Vector3 center = lightView.TransformPoint(sphere.center);
    // Whole texels only: the map's grid stays put in the world as the view moves.
    const float texel = 2 * sphere.radius / static_cast<float>(std::max(size, 1));
    // With texels of 0.5 a centre at 7.8 moves to 7.5, and stays there until it reaches 8.
    center.x = std::floor(center.x / texel) * texel;
    center.y = std::floor(center.y / texel) * texel;
    // Casters up to one shadow distance toward the sun still reach the slice.
    const float reachTowardSun = std::max(distance, sphere.radius);
    const Matrix4 box = Matrix4::Orthographic(
        center.x - sphere.radius, center.x + sphere.radius, center.y - sphere.radius,
        center.y + sphere.radius, center.z - sphere.radius - reachTowardSun, center.z + sphere.radius);
    return box * lightView;
}

void ShadowMap::BeginDepthPass() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, sizeValue, sizeValue);
    glEnable(GL_DEPTH_TEST);
    // Comes before the clear, which would leave the depths untouched with the mask off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depths back along their slope, against shadow acne on lit faces.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
}

// Depth testing and writing stay on; the caller sets what it needs next.
void ShadowMap::EndDepthPass() {
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
}

// Unit 0 is made active again so that later texture calls do not replace the map on this unit.
void ShadowMap::BindTexture(GLenum unit) const {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace sf
