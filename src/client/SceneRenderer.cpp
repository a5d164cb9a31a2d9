#include "client/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"

namespace sf {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 viewProjection;
uniform mat4 lightViewProjection;
uniform float normalOffset;
out vec3 worldNormal;
out vec3 worldPosition;
out vec4 lightPosition;
void main() {
    vec4 world = model * vec4(position, 1.0);
    worldNormal = mat3(model) * normal;
    worldPosition = world.xyz;
    // Looked up a little off the surface, so a face does not shadow itself.
    lightPosition = lightViewProjection * vec4(world.xyz + normalize(worldNormal) * normalOffset, 1.0);
    gl_Position = viewProjection * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
in vec3 worldPosition;
in vec4 lightPosition;
uniform vec4 color;
uniform vec3 lightDirection;
uniform sampler2DShadow shadowMap;
uniform int shadowFilter;  // -1 no shadows, else the filter's radius in texels
uniform vec2 shadowTexel;
uniform vec3 eye;
uniform float shadowDistance;
out vec4 fragment;

float Sunlight() {
    if (shadowFilter < 0) return 1.0;
    vec3 at = lightPosition.xyz / lightPosition.w * 0.5 + 0.5;
    if (at.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int y = -shadowFilter; y <= shadowFilter; ++y) {
        for (int x = -shadowFilter; x <= shadowFilter; ++x) {
            sum += textureLod(shadowMap, vec3(at.xy + vec2(x, y) * shadowTexel, at.z), 0.0);
        }
    }
    float side = float(2 * shadowFilter + 1);
    float lit = sum / (side * side);
    // Shadows fade out before their reach ends instead of stopping at a line.
    float fade = smoothstep(0.85 * shadowDistance, shadowDistance, distance(worldPosition, eye));
    return mix(lit, 1.0, fade);
}

void main() {
    vec3 surfaceNormal = normalize(worldNormal);
    float diffuse = max(dot(surfaceNormal, -lightDirection), 0.0);
    if (diffuse > 0.0) diffuse *= Sunlight();
    // Sky light from above keeps the shaded sides readable.
    float ambient = 0.35 + 0.15 * surfaceNormal.y;
    fragment = vec4(color.rgb * (ambient + 0.75 * diffuse), color.a);
}
)";

// The sun: from above, a little from the front left.
constexpr Vector3 kLightDirection{0.35f, -0.8f, 0.45f};

struct TagColor {
    std::string_view tag;
    Color color;
};

constexpr TagColor kTagColors[] = {
    {"Ground", {0.42f, 0.48f, 0.36f, 1}},    {"Wood", {0.55f, 0.38f, 0.22f, 1}},
    {"Metal", {0.58f, 0.6f, 0.64f, 1}},      {"Brick", {0.62f, 0.3f, 0.24f, 1}},
    {"Glass", {0.62f, 0.8f, 0.9f, 1}},       {"Sand", {0.8f, 0.72f, 0.5f, 1}},
    {"Rubby", {0.22f, 0.22f, 0.24f, 1}},     {"Player", {0.25f, 0.42f, 0.82f, 1}},
    {"Enemy", {0.42f, 0.66f, 0.3f, 1}},      {"EnemyHead", {0.5f, 0.75f, 0.36f, 1}},
    {"Chicken", {0.95f, 0.94f, 0.88f, 1}},   {"Item", {0.92f, 0.78f, 0.2f, 1}},
    {"ItemBullet", {0.85f, 0.6f, 0.15f, 1}},
};

bool IsDrawn(const Collider& collider) {
    return collider.isActiveAndEnabled() && !collider.isTrigger() && collider.shape().Validate().empty();
}

const Transform* MainCameraObject(const Engine& engine, const Camera** lens) {
    const std::vector<Camera*> cameras = engine.FindObjectsOfType<Camera>();
    for (const Camera* camera : cameras) {
        if (camera->enabled() && camera->gameObject().CompareTag("MainCamera")) {
            *lens = camera;
            return &camera->transform();
        }
    }
    for (const Camera* camera : cameras) {
        if (camera->enabled()) {
            *lens = camera;
            return &camera->transform();
        }
    }
    if (const GameObject* tagged = engine.FindWithTag("MainCamera")) return &tagged->transform();
    return nullptr;
}

}  // namespace

Color ShapeColorOfTag(std::string_view tag) {
    for (const TagColor& entry : kTagColors) {
        if (entry.tag == tag) return entry.color;
    }
    return {0.7f, 0.7f, 0.7f, 1};
}

std::unique_ptr<SceneRenderer> SceneRenderer::Create() {
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
    renderer->program = GlProgram::Build("scene", kVertexShader, kFragmentShader);
    if (!renderer->program) return nullptr;
    renderer->modelLocation = renderer->program->Uniform("model");
    renderer->viewProjectionLocation = renderer->program->Uniform("viewProjection");
    renderer->colorLocation = renderer->program->Uniform("color");
    renderer->lightLocation = renderer->program->Uniform("lightDirection");
    renderer->lightViewProjectionLocation = renderer->program->Uniform("lightViewProjection");
    renderer->shadowMapLocation = renderer->program->Uniform("shadowMap");
    renderer->shadowFilterLocation = renderer->program->Uniform("shadowFilter");
    renderer->shadowTexelLocation = renderer->program->Uniform("shadowTexel");
    renderer->normalOffsetLocation = renderer->program->Uniform("normalOffset");
    renderer->eyeLocation = renderer->program->Uniform("eye");
    renderer->shadowDistanceLocation = renderer->program->Uniform("shadowDistance");
    return renderer;
}

SceneView SceneView::WithAspect(float aspect) const {
    SceneView shaped = *this;
    shaped.frustum.aspect = aspect;
    shaped.projection = Matrix4::Perspective(frustum.fieldOfView, aspect, frustum.nearClip, frustum.farClip);
    return shaped;
}

SceneView SceneRenderer::ViewOf(const Engine& engine, float aspect) {
    SceneView view;
    const Camera* lens = nullptr;
    if (const Transform* eye = MainCameraObject(engine, &lens)) {
        const Camera defaults;
        if (!lens) lens = &defaults;
        const float nearClip = std::max(lens->nearClipPlane, 0.01f);
        view.frustum = {eye->position(), eye->rotation(), std::clamp(lens->fieldOfView, 1.0f, 179.0f),
                        aspect,          nearClip,        std::max(lens->farClipPlane, nearClip + 0.1f)};
        view.view = Matrix4::View(view.frustum.eye, view.frustum.rotation);
        view.projection = Matrix4::Perspective(view.frustum.fieldOfView, aspect, view.frustum.nearClip,
                                               view.frustum.farClip);
        view.hasCamera = true;
        return view;
    }
    // No camera: look at the middle of the shapes from above and behind.
    Vector3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max()};
    Vector3 high = low * -1;
    bool hasShapes = false;
    for (const Collider* collider : engine.FindObjectsOfType<Collider>()) {
        if (!IsDrawn(*collider)) continue;
        const Vector3 at = collider->WorldCenter();
        low = {std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z)};
        high = {std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z)};
        hasShapes = true;
    }
    if (!hasShapes) return view;
    const Vector3 middle = (low + high) * 0.5f;
    const Vector3 span = high - low;
    const float reach = std::max({span.x, span.y, span.z, 4.0f});
    const Vector3 eye = middle + Vector3{0, reach * 0.6f, -reach * 0.9f};
    view.frustum = {eye, Quaternion::LookRotation(middle - eye), 60, aspect, 0.3f, reach * 10};
    view.view = Matrix4::View(eye, view.frustum.rotation);
    view.projection = Matrix4::Perspective(60, aspect, 0.3f, reach * 10);
    view.hasCamera = true;
    return view;
}

GlMesh& SceneRenderer::Upload(std::unique_ptr<GlMesh>& slot, const MeshData& data) {
    slot = std::make_unique<GlMesh>();
    glBindVertexArray(slot->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    slot->indexCount = static_cast<GLsizei>(data.indices.size());
    return *slot;
}

GlMesh* SceneRenderer::MeshOf(const Collider& collider) {
    const CollisionShape& shape = collider.shape();
    switch (shape.kind) {
        case CollisionShape::Kind::Box:
            return box ? box.get() : &Upload(box, BuildBoxMesh());
        case CollisionShape::Kind::Sphere:
            return sphere ? sphere.get() : &Upload(sphere, BuildSphereMesh());
        case CollisionShape::Kind::Capsule: {
            auto& slot = capsules[{shape.radius, shape.height}];
            return slot ? slot.get() : &Upload(slot, BuildCapsuleMesh(shape.radius, shape.height));
        }
        case CollisionShape::Kind::TriangleMesh: {
            if (!shape.mesh) return nullptr;
            auto& slot = triangleMeshes[shape.mesh.get()];
            return slot ? slot.get() : &Upload(slot, BuildTriangleMesh(*shape.mesh));
        }
    }
    return nullptr;
}

Vector3 SceneRenderer::LightDirection() { return kLightDirection.Normalized(); }

void SceneRenderer::CollectShapes(const Engine& engine) {
    shapes.clear();
    for (const Collider* collider : engine.FindObjectsOfType<Collider>()) {
        if (!IsDrawn(*collider)) continue;
        const GlMesh* mesh = MeshOf(*collider);
        if (!mesh || mesh->indexCount == 0) continue;
        const CollisionShape& shape = collider->shape();
        const Vector3 scale = shape.kind == CollisionShape::Kind::Box      ? shape.halfExtents
                              : shape.kind == CollisionShape::Kind::Sphere ? Vector3::One() * shape.radius
                                                                           : Vector3::One();
        shapes.push_back({mesh,
                          Matrix4::TranslationRotationScale(collider->WorldCenter(),
                                                            collider->transform().rotation(), scale),
                          ShapeColorOfTag(collider->gameObject().tag())});
    }
}

ShadowMap* SceneRenderer::ShadowMapOfSize(int size) {
    if (shadowMap && shadowMap->size() == size) return shadowMap.get();
    if (size == refusedShadowMapSize) return nullptr;
    shadowMap = ShadowMap::Create(size);
    if (!shadowMap) refusedShadowMapSize = size;
    return shadowMap.get();
}

void SceneRenderer::CastShadows(const Matrix4& lightViewProjection) {
    shadowMap->BeginDepthPass(lightViewProjection);
    for (const ShapeDraw& shape : shapes) shadowMap->DrawCaster(*shape.mesh, shape.model);
    shadowMap->EndDepthPass();
}

int SceneRenderer::Draw(const SceneView& view, const Engine& engine, const ShadowQuality& shadows) {
    isLastDrawShadowedValue = false;
    if (!view.hasCamera) return 0;
    CollectShapes(engine);
    const Vector3 light = LightDirection();
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    Matrix4 lightViewProjection;
    ShadowMap* map = shadows.isOn && !shapes.empty() ? ShadowMapOfSize(shadows.mapSize) : nullptr;
    if (map) {
        lightViewProjection = ShadowMap::FitLight(view.frustum, light, shadows.distance, map->size());
        CastShadows(lightViewProjection);
        map->BindTexture(GL_TEXTURE1);
        isLastDrawShadowedValue = true;
    }

    glEnable(GL_DEPTH_TEST);
    program->Use();
    const Matrix4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, viewProjection.values.data());
    glUniform3f(lightLocation, light.x, light.y, light.z);
    glUniformMatrix4fv(lightViewProjectionLocation, 1, GL_FALSE, lightViewProjection.values.data());
    glUniform1i(shadowMapLocation, 1);
    glUniform1i(shadowFilterLocation, map ? std::clamp(shadows.filterRadius, 0, 3) : -1);
    const float texel = map ? 1.0f / static_cast<float>(map->size()) : 0.0f;
    glUniform2f(shadowTexelLocation, texel, texel);
    // The wider the filter, the farther its taps reach across a sloped surface.
    const float normalOffset = map ? ShadowMap::TexelWorldSize(view.frustum, shadows.distance, map->size()) *
                                         (1.5f + static_cast<float>(std::clamp(shadows.filterRadius, 0, 3)))
                                   : 0.0f;
    glUniform1f(normalOffsetLocation, normalOffset);
    glUniform3f(eyeLocation, view.frustum.eye.x, view.frustum.eye.y, view.frustum.eye.z);
    glUniform1f(shadowDistanceLocation, std::max(shadows.distance, 0.1f));
    for (const ShapeDraw& shape : shapes) {
        glUniformMatrix4fv(modelLocation, 1, GL_FALSE, shape.model.values.data());
        glUniform4f(colorLocation, shape.color.r, shape.color.g, shape.color.b, shape.color.a);
        glBindVertexArray(shape.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, shape.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    return static_cast<int>(shapes.size());
}

}  // namespace sf
