#include "client/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"

namespace sf {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 viewProjection;
out vec3 worldNormal;
void main() {
    worldNormal = mat3(model) * normal;
    gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
uniform vec4 color;
uniform vec3 lightDirection;
out vec4 fragment;
void main() {
    float diffuse = max(dot(normalize(worldNormal), -lightDirection), 0.0);
    // Sky light from above keeps the shaded sides readable.
    float ambient = 0.35 + 0.15 * normalize(worldNormal).y;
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
    return renderer;
}

SceneView SceneRenderer::ViewOf(const Engine& engine, float aspect) {
    SceneView view;
    const Camera* lens = nullptr;
    if (const Transform* eye = MainCameraObject(engine, &lens)) {
        const Camera defaults;
        if (!lens) lens = &defaults;
        view.view = Matrix4::View(eye->position(), eye->rotation());
        view.projection = Matrix4::Perspective(std::clamp(lens->fieldOfView, 1.0f, 179.0f), aspect,
                                               std::max(lens->nearClipPlane, 0.01f),
                                               std::max(lens->farClipPlane, lens->nearClipPlane + 0.1f));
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
    view.view = Matrix4::View(eye, Quaternion::LookRotation(middle - eye));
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

int SceneRenderer::Draw(const Engine& engine, float aspect) {
    const SceneView view = ViewOf(engine, aspect);
    if (!view.hasCamera) return 0;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    program->Use();
    const Matrix4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, viewProjection.values.data());
    const float lightLength =
        std::sqrt(kLightDirection.x * kLightDirection.x + kLightDirection.y * kLightDirection.y +
                  kLightDirection.z * kLightDirection.z);
    glUniform3f(lightLocation, kLightDirection.x / lightLength, kLightDirection.y / lightLength,
                kLightDirection.z / lightLength);
    int drawn = 0;
    for (const Collider* collider : engine.FindObjectsOfType<Collider>()) {
        if (!IsDrawn(*collider)) continue;
        GlMesh* mesh = MeshOf(*collider);
        if (!mesh || mesh->indexCount == 0) continue;
        const CollisionShape& shape = collider->shape();
        const Vector3 scale = shape.kind == CollisionShape::Kind::Box      ? shape.halfExtents
                              : shape.kind == CollisionShape::Kind::Sphere ? Vector3::One() * shape.radius
                                                                           : Vector3::One();
        const Matrix4 model = Matrix4::TranslationRotationScale(collider->WorldCenter(),
                                                                collider->transform().rotation(), scale);
        glUniformMatrix4fv(modelLocation, 1, GL_FALSE, model.values.data());
        const Color color = ShapeColorOfTag(collider->gameObject().tag());
        glUniform4f(colorLocation, color.r, color.g, color.b, color.a);
        glBindVertexArray(mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawn;
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    return drawn;
}

}  // namespace sf
