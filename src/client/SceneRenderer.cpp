/*
 * Draws the collected meshes with instancing in up to three passes that share one instance buffer:
 * shadow casters, opaque surfaces, then see-through ones. Collect fills the instances, point
 * lights and look that ViewOf and Draw read afterwards, so it has to run before them. Draw culls
 * the instances into the draw list, uploads the packed result once, and DrawBatches replays the
 * batches of one pass at a time from that buffer. Unit meshes and the shadow map are made when
 * first needed and kept between frames. All of it changes global OpenGL state, so the order of the
 * calls inside Draw matters.
 */
#include "client/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/graphics/Camera.h"

namespace sf {
namespace {

// Attribute 0 is the unit mesh's position; 1-5 are the instance's (MeshInstances.h).
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 row0;
layout(location = 2) in vec4 row1;
layout(location = 3) in vec4 row2;
layout(location = 4) in vec4 color;
layout(location = 5) in uint look;
uniform mat4 viewProjection;
out vec3 worldPosition;
out vec3 surfacePosition;
flat out vec4 surfaceColor;
flat out uint surfaceLook;
void main() {
    vec4 local = vec4(position, 1.0);
    worldPosition = vec3(dot(row0, local), dot(row1, local), dot(row2, local));
    vec3 extent = vec3(length(vec3(row0.x, row1.x, row2.x)), length(vec3(row0.y, row1.y, row2.y)),
                       length(vec3(row0.z, row1.z, row2.z)));
    // Metres along the object's own axes from its lowest corner: patterns keep
    // their size on any object and brick rows start at its bottom edge.
    surfacePosition = (position + 0.5) * extent;
    surfaceColor = color;
    surfaceLook = look;
    gl_Position = viewProjection * vec4(worldPosition, 1.0);
}
)";

// The look word packs three things: the pattern in bits 0-7, the emissive flag in bit 8 and the
// dissolve share in bits 16-23. So 0x00800103 means bricks (3), emissive, and 128/255, about half,
// dissolved. Emissive surfaces return before light and fog are applied. The point light arrays
// hold 8 entries, so the count set from C++ must not exceed that. The normal comes from screen
// derivatives and is turned toward the eye, so the meshes need no normals of their own.
const char* kFragmentShader = R"(#version 330 core
in vec3 worldPosition;
in vec3 surfacePosition;
flat in vec4 surfaceColor;
flat in uint surfaceLook;
uniform vec3 eye;
uniform vec3 lightDirection;
uniform vec3 sunColor;
uniform float ambient;
uniform vec3 fogColor;
uniform vec2 fogRange;  // start, end
uniform mat4 lightViewProjection;
uniform float normalOffset;
uniform sampler2DShadow shadowMap;
uniform int shadowFilter;  // -1 no shadows, else the filter's radius in texels
uniform vec2 shadowTexel;
uniform float shadowDistance;
const int kMaxPointLights = 8;
uniform int pointLightCount;
uniform vec4 pointLightPlaces[kMaxPointLights];  // position, range
uniform vec3 pointLightColors[kMaxPointLights];  // colour times intensity
out vec4 fragment;

const uint kPlanks = 2u, kBricks = 3u, kPlates = 4u, kTiles = 5u, kGrain = 6u, kStripes = 7u;
const uint kEmissiveBit = 256u;

float Hash(vec2 cell) { return fract(sin(dot(cell, vec2(127.1, 311.7))) * 43758.5453); }

float Noise(vec2 at) {
    vec2 cell = floor(at);
    vec2 f = fract(at);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(cell), Hash(cell + vec2(1.0, 0.0)), f.x),
               mix(Hash(cell + vec2(0.0, 1.0)), Hash(cell + vec2(1.0, 1.0)), f.x), f.y);
}

// 1 on the lines at whole values of a coordinate (in cells), softened over the pixel's footprint.
float Line(float cells, float halfWidth, float footprint) {
    float away = abs(fract(cells + 0.5) - 0.5);
    return 1.0 - smoothstep(halfWidth, halfWidth + max(footprint, 1e-4), away);
}

// Patterns fade out where their cells shrink to a few pixels, instead of shimmering.
float Detail(float cellsPerPixel) { return 1.0 - smoothstep(0.12, 0.35, cellsPerPixel); }

vec3 Planks(vec3 base, vec2 uv, vec2 footprint) {
    vec2 size = vec2(4.0, 0.3);  // boards run along u
    vec2 cells = uv / size;
    vec2 per = footprint / size;
    float row = floor(cells.y);
    float along = cells.x + Hash(vec2(row, 7.0));
    float tint = 0.9 + 0.14 * Hash(vec2(floor(along), row));
    float seam = max(Line(cells.y, 0.035, per.y), Line(along, 0.004, per.x));
    float grain = 1.0 + 0.05 * (Noise(vec2(uv.x * 1.5, uv.y * 20.0)) - 0.5) * Detail(footprint.y * 20.0);
    return base * mix(1.0, tint * grain * (1.0 - 0.28 * seam), Detail(per.y));
}

vec3 Bricks(vec3 base, vec2 uv, vec2 footprint) {
    vec2 size = vec2(0.5, 0.25);
    vec2 cells = uv / size;
    vec2 per = footprint / size;
    float row = floor(cells.y);
    float along = cells.x + 0.5 * mod(row, 2.0);
    float tint = 0.88 + 0.16 * Hash(vec2(floor(along), row));
    float mortar = max(Line(cells.y, 0.06, per.y), Line(along, 0.03, per.x));
    vec3 mortarColour = mix(base, vec3(0.8, 0.78, 0.74), 0.6);
    return mix(base, mix(base * tint, mortarColour, mortar), Detail(per.y));
}

vec3 Plates(vec3 base, vec2 uv, vec2 footprint) {
    float size = 1.2;
    vec2 cells = uv / size;
    vec2 per = footprint / size;
    float tint = 0.94 + 0.08 * Hash(floor(cells));
    float seam = max(Line(cells.x, 0.008, per.x), Line(cells.y, 0.008, per.y));
    // A rivet 7 cm in from each corner of a plate.
    vec2 inPlate = fract(cells);
    vec2 fromEdge = min(inPlate, 1.0 - inPlate) * size - 0.07;
    float pixel = max(footprint.x, footprint.y);
    float rivet = (1.0 - smoothstep(0.02, 0.02 + pixel, length(fromEdge))) * (1.0 - smoothstep(0.008, 0.02, pixel));
    vec3 plate = base * tint * (1.0 - 0.28 * seam) * (1.0 + 0.3 * rivet);
    return mix(base, plate, Detail(max(per.x, per.y)));
}

vec3 Tiles(vec3 base, vec2 uv, vec2 footprint) {
    float size = 0.6;
    vec2 cells = uv / size;
    vec2 per = footprint / size;
    vec2 cell = floor(cells);
    float tint = 0.96 + 0.04 * mod(cell.x + cell.y, 2.0) + 0.03 * Hash(cell);
    float grout = max(Line(cells.x, 0.015, per.x), Line(cells.y, 0.015, per.y));
    return mix(base, base * tint * (1.0 - 0.15 * grout), Detail(max(per.x, per.y)));
}

vec3 Grain(vec3 base, vec2 uv, vec2 footprint) {
    float pixel = max(footprint.x, footprint.y);
    float patches = Noise(uv * 0.7) - 0.5;
    float fine = (Noise(uv * 9.0) - 0.5) * Detail(pixel * 9.0);
    float speckle = (Hash(floor(uv * 30.0)) - 0.5) * Detail(pixel * 30.0);
    return base * (1.0 + 0.12 * patches + 0.07 * fine + 0.06 * speckle);
}

vec3 Stripes(vec3 base, vec2 uv, vec2 footprint) {
    float period = 0.8;
    float along = (uv.x + uv.y) / period;
    float per = (footprint.x + footprint.y) / period;
    float band = clamp((abs(fract(along) - 0.5) - 0.25) / max(per, 1e-4) + 0.5, 0.0, 1.0);
    return base * mix(1.0, 0.55, band * Detail(per));
}

float Sunlight(vec3 normal) {
    if (shadowFilter < 0) return 1.0;
    // Looked up a little off the surface, so a face does not shadow itself.
    vec4 lightPosition = lightViewProjection * vec4(worldPosition + normal * normalOffset, 1.0);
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
    // A dissolving body loses a growing share of its surface in noisy patches; at 1 all of it.
    float dissolve = float((surfaceLook >> 16) & 255u) / 255.0;
    if (dissolve > 0.0 && Noise(surfacePosition.xy * 7.0 + surfacePosition.zx * 5.0) < dissolve) discard;
    // Flat shading straight from the triangle: its plane's slope across the screen.
    vec3 normal = normalize(cross(dFdx(worldPosition), dFdy(worldPosition)));
    vec3 toEye = eye - worldPosition;
    if (dot(normal, toEye) < 0.0) normal = -normal;
    // The face's own axes pick the plane a pattern lies in; vertical faces keep rows level.
    vec3 across = abs(cross(dFdx(surfacePosition), dFdy(surfacePosition)));
    vec2 uv = across.y >= max(across.x, across.z) ? surfacePosition.xz
            : across.x >= across.z               ? surfacePosition.zy
                                                 : surfacePosition.xy;
    vec2 footprint = fwidth(uv);

    vec3 base = surfaceColor.rgb;
    uint pattern = surfaceLook & 255u;
    if (pattern == kPlanks) base = Planks(base, uv, footprint);
    else if (pattern == kBricks) base = Bricks(base, uv, footprint);
    else if (pattern == kPlates) base = Plates(base, uv, footprint);
    else if (pattern == kTiles) base = Tiles(base, uv, footprint);
    else if (pattern == kGrain) base = Grain(base, uv, footprint);
    else if (pattern == kStripes) base = Stripes(base, uv, footprint);

    if ((surfaceLook & kEmissiveBit) != 0u) {
        fragment = vec4(base, surfaceColor.a);
        return;
    }
    float diffuse = max(dot(normal, -lightDirection), 0.0);
    if (diffuse > 0.0) diffuse *= Sunlight(normal);
    // Lamps: the side facing each one, fading smoothly to nothing at its range.
    vec3 lamps = vec3(0.0);
    for (int i = 0; i < pointLightCount; ++i) {
        vec3 toLamp = pointLightPlaces[i].xyz - worldPosition;
        float reach = dot(toLamp, toLamp) / (pointLightPlaces[i].w * pointLightPlaces[i].w);
        if (reach >= 1.0) continue;
        float falloff = (1.0 - reach) * (1.0 - reach);
        lamps += pointLightColors[i] * (falloff * max(dot(normal, normalize(toLamp)), 0.0));
    }
    // Sky light, strongest from above, keeps the shaded sides readable on a small screen.
    vec3 lit = base * (ambient * (1.3 + 0.4 * normal.y) + sunColor * (0.7 * diffuse) + lamps);
    float fog = clamp((length(toEye) - fogRange.x) / (fogRange.y - fogRange.x), 0.0, 1.0);
    fragment = vec4(mix(lit, fogColor, fog), surfaceColor.a);
}
)";

// Places a vertex with the same three row products as the scene's shader, so the stored depth
// belongs to the surface that is lit later. It reads attributes 0-3; colour and look stay enabled
// in the vertex array but are ignored here.
const char* kDepthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 row0;
layout(location = 2) in vec4 row1;
layout(location = 3) in vec4 row2;
uniform mat4 lightViewProjection;
void main() {
    vec4 local = vec4(position, 1.0);
    gl_Position = lightViewProjection * vec4(dot(row0, local), dot(row1, local), dot(row2, local), 1.0);
}
)";

// The depth map has no colour buffer, and the rasteriser writes the depth without help from this
// stage.
const char* kDepthFragmentShader = R"(#version 330 core
void main() {}
)";

// The vertex layout is the C++ struct itself: a change to PackedInstance has to keep the field
// types that PointInstancesAt describes to OpenGL.
constexpr GLsizei kStride = sizeof(PackedInstance);

// Picks the eye in three steps: an enabled camera tagged MainCamera, then the first enabled
// camera, then an object that merely carries the tag. In the last case, and when nothing is found,
// lens is left untouched, so the caller must set it to null beforehand.
const Transform* MainCameraObject(const Engine& engine, const Camera** lens) {
    const std::vector<Camera*> cameras = engine.FindObjectsOfType<Camera>();
    for (const Camera* camera : cameras) {
        if (camera->enabled() && camera->gameObject().CompareTag("MainCamera")) {
            *lens = camera;
            return &camera->transform();
        }
    }
    // A second loop rather than a fallback noted in the first, so a tagged camera wins wherever it
    // stands in the list.
    for (const Camera* camera : cameras) {
        if (camera->enabled()) {
            *lens = camera;
            return &camera->transform();
        }
    }
    // This object supplies a place and a direction but no lens; ViewOf fills in a default camera's
    // values.
    if (const GameObject* tagged = engine.FindWithTag("MainCamera")) return &tagged->transform();
    return nullptr;
}

void SetColor(GLint location, Color color) { glUniform3f(location, color.r, color.g, color.b); }

// Points the instance attributes of the bound vertex array at the batch starting at byte offset.
void PointInstancesAt(std::size_t offset) {
    // A row is four floats, so row 2 starts 2 * 4 * 4 = 32 bytes into the rows and feeds attribute
    // 3.
    for (GLuint row = 0; row < 3; ++row) {
        glVertexAttribPointer(
            1 + row, 4, GL_FLOAT, GL_FALSE, kStride,
            reinterpret_cast<const void*>(offset + offsetof(PackedInstance, rows) + row * 4 * sizeof(float)));
    }
    // Normalised bytes: 255 reaches the shader as 1.0 and 51 as 0.2.
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offset + offsetof(PackedInstance, color)));
    glVertexAttribIPointer(5, 1, GL_UNSIGNED_INT, kStride,
                           reinterpret_cast<const void*>(offset + offsetof(PackedInstance, look)));
}

}  // namespace

// Builds both programs and the sky first and gives up if one of them is missing; the half-built
// renderer then cleans up through its destructor. Uniform locations are looked up once here, so
// drawing needs no lookups by name.
std::unique_ptr<SceneRenderer> SceneRenderer::Create() {
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
    renderer->program = GlProgram::Build("scene", kVertexShader, kFragmentShader);
    renderer->depthProgram = GlProgram::Build("shadow depth", kDepthVertexShader, kDepthFragmentShader);
    renderer->sky = SkyRenderer::Create();
    if (!renderer->program || !renderer->depthProgram || !renderer->sky) return nullptr;
    const GlProgram& lit = *renderer->program;
    renderer->viewProjectionLocation = lit.Uniform("viewProjection");
    renderer->eyeLocation = lit.Uniform("eye");
    renderer->lightLocation = lit.Uniform("lightDirection");
    renderer->sunColorLocation = lit.Uniform("sunColor");
    renderer->ambientLocation = lit.Uniform("ambient");
    renderer->fogColorLocation = lit.Uniform("fogColor");
    renderer->fogRangeLocation = lit.Uniform("fogRange");
    renderer->lightViewProjectionLocation = lit.Uniform("lightViewProjection");
    renderer->normalOffsetLocation = lit.Uniform("normalOffset");
    renderer->shadowMapLocation = lit.Uniform("shadowMap");
    renderer->shadowFilterLocation = lit.Uniform("shadowFilter");
    renderer->shadowTexelLocation = lit.Uniform("shadowTexel");
    renderer->shadowDistanceLocation = lit.Uniform("shadowDistance");
    renderer->pointLightCountLocation = lit.Uniform("pointLightCount");
    renderer->pointLightPlacesLocation = lit.Uniform("pointLightPlaces");
    renderer->pointLightColorsLocation = lit.Uniform("pointLightColors");
    // Locations belong to one program, so the matrix of the same name in the depth program needs
    // its own.
    renderer->depthLightViewProjectionLocation = renderer->depthProgram->Uniform("lightViewProjection");
    glGenBuffers(1, &renderer->instanceBuffer);
    return renderer;
}

// Needs the context to be current. After a failed Create the buffer name is still 0, which OpenGL
// ignores.
SceneRenderer::~SceneRenderer() { glDeleteBuffers(1, &instanceBuffer); }

// Changes the aspect in the frustum as well as in the projection: culling and drawing use the
// matrix, while the shadow fit works from the frustum. The view matrix does not depend on the
// aspect and is kept.
SceneView SceneView::WithAspect(float aspect) const {
    SceneView shaped = *this;
    shaped.frustum.aspect = aspect;
    shaped.projection = Matrix4::Perspective(frustum.fieldOfView, aspect, frustum.nearClip, frustum.farClip);
    return shaped;
}

// What is gathered here stays in use until the next call, so several Draws with different views
// can share one Collect.
void SceneRenderer::Collect(const Engine& engine) {
    CollectInstances(engine, instances);
    CollectPointLights(engine, pointLights);
    sceneLook = SceneLook::Of(engine);
}

// Builds the frustum and the matrices from the same clamped numbers, so shadow fitting and drawing
// agree on what is seen. Without an eye it relies on the instances of the last Collect.
SceneView SceneRenderer::ViewOf(const Engine& engine, float aspect) const {
    SceneView view;
    const Camera* lens = nullptr;
    if (const Transform* eye = MainCameraObject(engine, &lens)) {
        // Stands in as the lens when the eye is a tagged object without an enabled camera.
        const Camera defaults;
        if (!lens) lens = &defaults;
        // A near plane at 0 or a far plane equal to it would make the perspective matrix divide by
        // zero. With both set to 0 the view runs from 0.01 to 0.11.
        const float nearClip = std::max(lens->nearClipPlane, 0.01f);
        view.frustum = {eye->position(), eye->rotation(), std::clamp(lens->fieldOfView, 1.0f, 179.0f),
                        aspect,          nearClip,        std::max(lens->farClipPlane, nearClip + 0.1f)};
        view.view = Matrix4::View(view.frustum.eye, view.frustum.rotation);
        view.projection = Matrix4::Perspective(view.frustum.fieldOfView, aspect, view.frustum.nearClip,
                                               view.frustum.farClip);
        view.hasCamera = true;
        return view;
    }
    // hasCamera is still false here, which makes Draw return 0 before it draws anything.
    if (instances.empty()) return view;
    // No camera: look at the middle of the meshes from above and behind.
    Vector3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max()};
    // Both corners start inside out, so the first instance sets them; this needs the check for an
    // empty list above.
    Vector3 high = low * -1;
    for (const MeshInstance& instance : instances) {
        // Column 3 holds the translation, so the box spans the centres of the meshes and not their
        // full extents.
        const Vector3 at{instance.bounds.at(0, 3), instance.bounds.at(1, 3), instance.bounds.at(2, 3)};
        low = {std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z)};
        high = {std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z)};
    }
    const Vector3 middle = (low + high) * 0.5f;
    const Vector3 span = high - low;
    // The floor of 4 keeps the eye away from a lone mesh, whose span is 0. One mesh at the origin
    // gives the eye (0, 2.4, -3.6) and a far plane at 40.
    const float reach = std::max({span.x, span.y, span.z, 4.0f});
    const Vector3 eye = middle + Vector3{0, reach * 0.6f, -reach * 0.9f};
    view.frustum = {eye, Quaternion::LookRotation(middle - eye), 60, aspect, 0.3f, reach * 10};
    view.view = Matrix4::View(eye, view.frustum.rotation);
    view.projection = Matrix4::Perspective(60, aspect, 0.3f, reach * 10);
    view.hasCamera = true;
    return view;
}

// Returns the cached mesh of a shape or uploads it on first use. The list is searched in order,
// which is cheap for a handful of shapes. The meshes sit behind unique_ptr, so a returned
// reference stays valid when the list grows. A first use changes the vertex array and array buffer
// bindings, so callers bind their own afterwards.
const GlMesh& SceneRenderer::MeshOf(MeshShape shape) {
    for (const ShapeMesh& known : meshes) {
        if (known.shape == shape) return *known.mesh;
    }
    const CornerMesh geometry = UnitMeshOf(shape);
    auto mesh = std::make_unique<GlMesh>();
    glBindVertexArray(mesh->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.positions.size() * sizeof(Vector3)),
                 geometry.positions.data(), GL_STATIC_DRAW);
    // The element buffer binding is stored in the bound vertex array, so this must come after
    // glBindVertexArray; drawing then needs no further index binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint32_t)),
                 geometry.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
    // Divisor 1 advances these attributes once per instance instead of once per vertex. Their
    // pointers are left unset, because they depend on where a batch starts; DrawBatches sets them
    // before it draws.
    for (GLuint attribute = 1; attribute <= 5; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribDivisor(attribute, 1);
    }
    // Unbound so that a later element buffer binding cannot replace the one recorded in this
    // vertex array.
    glBindVertexArray(0);
    mesh->indexCount = static_cast<GLsizei>(geometry.indices.size());
    meshes.push_back({shape, std::move(mesh)});
    return *meshes.back().mesh;
}

// Keeps a single map and reuses it while its size equals the one asked for; another size replaces
// it. A refused size is remembered, so the driver is not asked, and the error not logged, again
// each frame. The remembered size starts at 0, so asking for 0 gives null without an attempt.
ShadowMap* SceneRenderer::ShadowMapOfSize(int size) {
    if (shadowMap && shadowMap->size() == size) return shadowMap.get();
    if (size == refusedShadowMapSize) return nullptr;
    shadowMap = ShadowMap::Create(size);
    if (!shadowMap) refusedShadowMapSize = size;
    return shadowMap.get();
}

// Draws the batches of one pass with the program the caller has put in use. The draw list must
// already be uploaded to the instance buffer, since a batch is just a range of it.
void SceneRenderer::DrawBatches(InstanceBatch::Pass pass) {
    for (const InstanceBatch& batch : drawList.batches()) {
        if (batch.pass != pass || batch.count == 0) continue;
        const GlMesh& mesh = MeshOf(batch.shape);
        // A mirroring transform reverses the winding on screen. Without the switch, culling would
        // remove the outside of mirrored objects and show their inside.
        glFrontFace(batch.isMirrored ? GL_CCW : GL_CW);
        glBindVertexArray(mesh.vertexArray);
        // Attribute pointers capture the array buffer bound at the time of the call, and MeshOf
        // may have just bound a vertex buffer, so the instance buffer is bound again for each
        // batch.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // OpenGL 3.3 has no draw call with a base instance, so the start goes into the pointers: a
        // batch with first 10 reads from byte 10 * sizeof(PackedInstance).
        PointInstancesAt(batch.first * sizeof(PackedInstance));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        // Counts the shadow pass too, so an opaque batch that also casts adds one call in each
        // pass.
        ++stats.drawCalls;
        if (pass == InstanceBatch::Pass::Caster) stats.casters += static_cast<int>(batch.count);
    }
    glBindVertexArray(0);
}

// The scene program must be in use, because glUniform writes to the current program. The map may
// be null, which sends a filter of -1 and leaves the surfaces unshadowed.
void SceneRenderer::SetLitUniforms(const SceneView& view, const Matrix4& lightViewProjection,
                                   const ShadowMap* map, const ShadowQuality& shadows) const {
    // The view is applied first: the matrices multiply column vectors from the right.
    const Matrix4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, viewProjection.values.data());
    glUniform3f(eyeLocation, view.frustum.eye.x, view.frustum.eye.y, view.frustum.eye.z);
    glUniform3f(lightLocation, sceneLook.sunDirection.x, sceneLook.sunDirection.y, sceneLook.sunDirection.z);
    SetColor(sunColorLocation, sceneLook.sunColor);
    glUniform1f(ambientLocation, sceneLook.ambient);
    SetColor(fogColorLocation, sceneLook.fogColor);
    glUniform2f(fogRangeLocation, sceneLook.fogStart, sceneLook.fogEnd);
    glUniformMatrix4fv(lightViewProjectionLocation, 1, GL_FALSE, lightViewProjection.values.data());
    // Texture unit 1, matching the GL_TEXTURE1 that Draw binds the map to.
    glUniform1i(shadowMapLocation, 1);
    // The shader takes (2r + 1) squared taps per pixel, so the limit of 3 caps the cost at 49.
    const int filter = std::clamp(shadows.filterRadius, 0, 3);
    glUniform1i(shadowFilterLocation, map ? filter : -1);
    // One texel in the map's 0-1 coordinates: 1/2048 for a map 2048 wide. It spaces the filter's
    // taps.
    const float texel = map ? 1.0f / static_cast<float>(map->size()) : 0.0f;
    glUniform2f(shadowTexelLocation, texel, texel);
    // The wider the filter, the farther its taps reach across a sloped surface.
    const float normalOffset = map ? ShadowMap::TexelWorldSize(view.frustum, shadows.distance, map->size()) *
                                         (1.5f + static_cast<float>(filter))
                                   : 0.0f;
    // With texels 0.04 wide in the world and a filter radius of 1, the lookup moves 0.04 * 2.5 =
    // 0.1 along the normal.
    glUniform1f(normalOffsetLocation, normalOffset);
    // The shader fades shadows between 0.85 of this distance and the whole of it. At 0 the two
    // edges of its smoothstep would coincide, which GLSL leaves undefined.
    glUniform1f(shadowDistanceLocation, std::max(shadows.distance, 0.1f));
}

// Flattens the lights into the tightly packed arrays that glUniform4fv and glUniform3fv read: four
// floats per place and three per colour. Like SetLitUniforms it needs the scene program in use.
void SceneRenderer::SetPointLightUniforms(const std::vector<PointLight>& lights) const {
    std::array<float, 4 * kMaxPointLights> places{};
    std::array<float, 3 * kMaxPointLights> colors{};
    // Lights past the array size are dropped here, whatever limit Draw was given; they would
    // otherwise write beyond the arrays.
    const int count = std::min(static_cast<int>(lights.size()), kMaxPointLights);
    for (int i = 0; i < count; ++i) {
        const PointLight& light = lights[static_cast<std::size_t>(i)];
        const auto at = static_cast<std::size_t>(i);
        places[at * 4] = light.position.x;
        places[at * 4 + 1] = light.position.y;
        places[at * 4 + 2] = light.position.z;
        // The range travels as w. For a lamp of range 10 at distance 5 the shader gets reach
        // 25/100 = 0.25 and a falloff of 0.75 * 0.75 = 0.5625.
        places[at * 4 + 3] = light.range;
        colors[at * 3] = light.color.r;
        colors[at * 3 + 1] = light.color.g;
        colors[at * 3 + 2] = light.color.b;
    }
    glUniform1i(pointLightCountLocation, count);
    // With a count of 0 the shader's loop does not run, so values left from an earlier frame are
    // not read.
    if (count == 0) return;
    glUniform4fv(pointLightPlacesLocation, count, places.data());
    glUniform3fv(pointLightColorsLocation, count, colors.data());
}

// Runs a frame in a fixed order: sky, culling, one upload, shadow map, opaque, see-through. It
// draws into whatever framebuffer and viewport are bound on entry; the shadow pass puts both back
// before the scene is drawn.
int SceneRenderer::Draw(const SceneView& view, const ShadowQuality& shadows, int pointLightLimit) {
    // Cleared before the early return, so a frame without a camera does not report the numbers of
    // the previous one.
    isLastDrawShadowedValue = false;
    stats = {};
    stats.collected = static_cast<int>(instances.size());
    if (!view.hasCamera) return 0;
    // The sky goes first, as the background that meshes cover and see-through surfaces blend over.
    sky->Draw(view.frustum, sceneLook);

    drawList.Clear();
    const Matrix4 viewProjection = view.projection * view.view;
    drawList.AddView(instances, ViewPlanes::Of(viewProjection), view.frustum.eye, sceneLook.fogEnd);
    Matrix4 lightViewProjection;
    // Null when shadows are off, nothing was collected or the driver refused the map; from here on
    // a null map means an unshadowed frame.
    ShadowMap* map = shadows.isOn && !instances.empty() ? ShadowMapOfSize(shadows.mapSize) : nullptr;
    if (map) {
        // Uses the map's own size and not the requested one, since ShadowMap::Create may have
        // clamped it and the texel snapping has to match the real grid.
        lightViewProjection =
            ShadowMap::FitLight(view.frustum, sceneLook.sunDirection, shadows.distance, map->size());
        // Casters are tested against the light's box instead of the view, so an object off screen
        // can still throw its shadow into the picture.
        drawList.AddCasters(instances, ViewPlanes::Of(lightViewProjection));
    }
    stats.drawn = static_cast<int>(drawList.viewCount());
    // View and caster instances share this array, so both have to be added before the upload; the
    // batches of all passes point into it.
    const std::vector<PackedInstance>& packed = drawList.packed();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A fresh store each frame lets the driver keep the one the last frame still reads.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedInstance)),
                 packed.data(), GL_STREAM_DRAW);

    // The primitives wind clockwise on screen seen from outside (the world is left-handed).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    if (map) {
        // The map is drawn first because the opaque pass samples it. BeginDepthPass and
        // EndDepthPass must stay paired, or the scene would be drawn into the map.
        map->BeginDepthPass();
        depthProgram->Use();
        glUniformMatrix4fv(depthLightViewProjectionLocation, 1, GL_FALSE, lightViewProjection.values.data());
        DrawBatches(InstanceBatch::Pass::Caster);
        map->EndDepthPass();
        map->BindTexture(GL_TEXTURE1);
        isLastDrawShadowedValue = true;
    }

    // Set again even after a shadow pass: without a map nothing in this function has turned depth
    // testing on yet.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    program->Use();
    SetLitUniforms(view, lightViewProjection, map, shadows);
    // The choice is made per view, so a lamp that matters for one camera can be left out for
    // another.
    const std::vector<PointLight> lit =
        ChoosePointLights(pointLights, ViewPlanes::Of(viewProjection), view.frustum.eye, pointLightLimit);
    stats.pointLights = static_cast<int>(lit.size());
    SetPointLightUniforms(lit);
    // Opaque surfaces fill the depth buffer first, so the see-through pass can be tested against
    // them.
    DrawBatches(InstanceBatch::Pass::Opaque);
    // See-through surfaces blend over what is behind them without hiding what comes later.
    glEnable(GL_BLEND);
    // An alpha of 0.25 takes a quarter of the surface's colour and three quarters of what is
    // already there.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth testing stays on, so see-through surfaces behind an opaque one remain hidden.
    glDepthMask(GL_FALSE);
    DrawBatches(InstanceBatch::Pass::Transparent);
    // The depth mask also governs glClear; left off, a later clear of the depth buffer would do
    // nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Back to OpenGL's default winding, since DrawBatches leaves whichever one its last batch
    // needed.
    glFrontFace(GL_CCW);
    return stats.drawn;
}

}  // namespace sf
