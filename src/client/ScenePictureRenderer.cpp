/*
 * Draws maps and object templates into pictures away from the window. Render loads the recipe's
 * file into a fresh engine, works out a SceneView from the recipe and the mesh boxes, lets the
 * renderer collect that engine, and has DrawInto return colour and depth. Minimaps and icons then
 * pass through CutOut, which uses the depth to tell drawn pixels from empty ones; views become
 * opaque and get their vignette. The SceneRenderer is made once and kept between pictures, while
 * the engine and loader last for one call.
 */
#include "client/ScenePictureRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/OffscreenTarget.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SceneEnvironment.h"
#include "platform/pictures/VectorPainter.h"

namespace sf {
namespace {

// How far above the highest mesh the minimap's eye is.
constexpr float kMinimapClearance = 5;
// Icons draw at twice their size and are averaged down, for soft edges.
constexpr int kIconSupersample = 2;

// Restores the caller's framebuffer and viewport when a picture is done.
class SavedTarget {
public:
    // The scissor test is turned off because it would also limit the clearing of the offscreen
    // target to the caller's rectangle.
    SavedTarget() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        isScissored = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
    }
    ~SavedTarget() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // The constructor left the test off, so only a caller that had it on needs a change.
        if (isScissored) glEnable(GL_SCISSOR_TEST);
    }
    SavedTarget(const SavedTarget&) = delete;
    SavedTarget& operator=(const SavedTarget&) = delete;

private:
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean isScissored = GL_FALSE;
};

// Looks at the roots alone, not their children; with two roots of the same name the first one
// wins.
GameObject* FindRoot(const std::vector<GameObject*>& roots, const std::string& name) {
    for (GameObject* root : roots) {
        if (root->name() == name) return root;
    }
    return nullptr;
}

// No fog over the distances a picture looks across.
void ClearFog(Engine& engine) {
    // The end stays beyond the start, which SceneLook requires before it accepts a fog range. A
    // map without a SceneEnvironment is left as it is.
    for (SceneEnvironment* environment : engine.FindObjectsOfType<SceneEnvironment>()) {
        environment->fogStart = 100000;
        environment->fogEnd = 200000;
    }
}

SceneView PerspectiveView(Vector3 eye, Quaternion rotation, float fieldOfView, float aspect) {
    SceneView view;
    // The near and far distances here repeat those of the projection below; change them together,
    // or the frustum no longer describes what is drawn.
    view.frustum = {eye, rotation, fieldOfView, aspect, 0.3f, 1000};
    view.view = Matrix4::View(eye, rotation);
    view.projection = Matrix4::Perspective(fieldOfView, aspect, 0.3f, 1000);
    view.hasCamera = true;
    return view;
}

// Failure is reported as an image without pixels plus a reason in why, so callers test pixels
// before using the result. The depth is read only when asked for.
RgbaImage DrawInto(SceneRenderer& renderer, const SceneView& view, int width, int height,
                   std::vector<float>* depth, std::string* why) {
    OffscreenTarget target(width, height);
    if (!target.isComplete()) {
        *why = "the offscreen target of " + std::to_string(width) + "x" + std::to_string(height) +
               " was refused";
        return {};
    }
    target.Bind();
    glClearColor(0, 0, 0, 0);
    // Pixels that nothing writes depth to keep exactly 1, the value CutOut takes as empty.
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Pictures use fixed shadows whatever the player's quality setting: a 2048 map, a nine-tap
    // filter and a reach of 120.
    renderer.Draw(view, ShadowQuality{true, 2048, 1, 120});
    RgbaImage image = target.Read();
    if (depth) {
        // Bound again so that the depth read does not depend on what reading the colour left
        // bound.
        target.Bind();
        depth->assign(static_cast<std::size_t>(width) * height, 1.0f);
        // Rows are packed without padding, to match the width times height floats just reserved.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth->data());
    }
    return image;
}

// The icon's pixels where something was drawn, transparent elsewhere, averaged down.
Picture CutOut(const RgbaImage& image, const std::vector<float>& depth, int factor) {
    // Whole division drops a remainder, so the image's sides should be multiples of the factor, as
    // they are when icons are drawn enlarged by it.
    Picture picture{image.width / factor, image.height / factor, {}};
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            float sum[3] = {0, 0, 0};
            // Counts the drawn samples in the block. Colour is averaged over these alone, so the
            // black background does not darken the edges, and the count becomes the alpha. With
            // factor 2, three covered samples of red 200 give 600 / 3 = 200 and an alpha of 191.
            int covered = 0;
            for (int sy = 0; sy < factor; ++sy) {
                for (int sx = 0; sx < factor; ++sx) {
                    const int ix = x * factor + sx, iy = y * factor + sy;
                    // The depth rows run bottom first, the image's top first.
                    if (depth[static_cast<std::size_t>(image.height - 1 - iy) * image.width + ix] >= 1.0f)
                        continue;
                    const std::uint8_t* at =
                        &image.pixels[(static_cast<std::size_t>(iy) * image.width + ix) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += at[c];
                    ++covered;
                }
            }
            // The pixel stays at the zeros it was filled with, which also avoids dividing by zero.
            if (covered == 0) continue;
            std::uint8_t* out = &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::lround(sum[c] / covered));
            out[3] = static_cast<std::uint8_t>(std::lround(255.0f * covered / (factor * factor)));
        }
    }
    return picture;
}

// The corners of the boxes of every visible mesh, in the world.
std::vector<Vector3> MeshCorners(const Engine& engine) {
    std::vector<Vector3> corners;
    for (const MeshRenderer* mesh : engine.FindObjectsOfType<MeshRenderer>()) {
        // Hidden meshes are left out, so they affect neither the minimap's height nor the icon's
        // framing.
        if (!mesh->enabled() || !mesh->gameObject().activeInHierarchy()) continue;
        const Vector3 half = mesh->size * 0.5f;
        // Each bit of the number picks a side on one axis: 5 is binary 101, so it is +x, -y, +z.
        // All eight are needed because a rotated box can have its extremes at any corner.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local{mesh->center.x + (corner & 1 ? half.x : -half.x),
                                mesh->center.y + (corner & 2 ? half.y : -half.y),
                                mesh->center.z + (corner & 4 ? half.z : -half.z)};
            corners.push_back(mesh->transform().TransformPoint(local));
        }
    }
    return corners;
}

}  // namespace

Picture PictureOf(const RgbaImage& image) { return {image.width, image.height, image.pixels}; }

RgbaImage RgbaImageOf(const Picture& picture) { return {picture.width, picture.height, picture.pixels}; }

ScenePictureRenderer::ScenePictureRenderer(std::filesystem::path resourceRootIn)
    : resourceRoot(std::move(resourceRootIn)) {}

ScenePictureRenderer::~ScenePictureRenderer() = default;

SceneView ScenePictureRenderer::MinimapView(const PictureRecipe& recipe, float low, float high) {
    // Just above the highest mesh, so the ground lies well inside any fog and the view's reach.
    const float depth = std::max(high - low, 1.0f) + 2 * kMinimapClearance;
    // The recipe's centre is a point on the ground, so its y is the world's z. With meshes from 0
    // to 12 the eye is at 17 and the depth is 22, which reaches down to -5, as far below the
    // lowest mesh as the eye is above the highest.
    const Vector3 eye{recipe.center.x, high + kMinimapClearance, recipe.center.y};
    // Looking straight down with world +z up the picture, so world +x runs to its right.
    const Quaternion rotation = Quaternion::LookRotation({0, -1, 0}, {0, 0, 1});
    // The scale is in pixels per world unit: 512 pixels at scale 4 show 128 units, 64 to each side
    // of the centre. It must not be zero.
    const float halfWidth = recipe.width * 0.5f / recipe.scale,
                halfHeight = recipe.height * 0.5f / recipe.scale;
    SceneView view;
    view.frustum = {eye, rotation, 60, static_cast<float>(recipe.width) / recipe.height, 0.5f, depth};
    view.view = Matrix4::View(eye, rotation);
    view.projection = Matrix4::Orthographic(-halfWidth, halfWidth, -halfHeight, halfHeight, 0.5f, depth);
    view.hasCamera = true;
    return view;
}

std::optional<Picture> ScenePictureRenderer::Render(const PictureRecipe& recipe, std::string* why) {
    std::string reason;
    // With a spare string to write to, the failure paths below need no null check.
    if (!why) why = &reason;
    // Made at the first picture rather than in the constructor. If creation fails the pointer
    // stays empty, so the next call tries again.
    if (!renderer) renderer = SceneRenderer::Create();
    if (!renderer) {
        *why = "the scene renderer could not be created";
        return std::nullopt;
    }
    // Declared before the engine and the loader, so it is destroyed after them and the caller's
    // state comes back last, on every return below.
    const SavedTarget saved;
    // Starts empty, so what is found in it later comes from this recipe's file or is added here.
    Engine engine;
    engine.resources().SetRoot(resourceRoot);
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    // A picture needs only what the platform draws; the game's behaviours on a map never run here.
    registry.LeaveOutUnknownTypes();
    ObjectFileLoader loader(engine, registry);
    const float aspect = static_cast<float>(recipe.width) / recipe.height;

    if (recipe.kind == PictureKind::Minimap || recipe.kind == PictureKind::View) {
        const std::vector<GameObject*> roots = loader.LoadIntoScene(recipe.scene);
        if (roots.empty()) {
            *why = "the map \"" + recipe.scene + "\" cannot be loaded";
            return std::nullopt;
        }
        SceneView view;
        if (recipe.kind == PictureKind::Minimap) {
            ClearFog(engine);
            // The first corner sets both values, so a map lying wholly above zero is not measured
            // from zero. Without any visible mesh both stay 0 and the eye is 5 units up.
            float low = 0, high = 0;
            const std::vector<Vector3> corners = MeshCorners(engine);
            for (std::size_t i = 0; i < corners.size(); ++i) {
                low = i == 0 ? corners[i].y : std::min(low, corners[i].y);
                high = i == 0 ? corners[i].y : std::max(high, corners[i].y);
            }
            view = MinimapView(recipe, low, high);
        } else {
            // Any root object can serve as the camera: only its world position and rotation are
            // used, and the field of view comes from the recipe.
            const GameObject* pose = FindRoot(roots, recipe.cameraObject);
            if (!pose) {
                *why = "the map \"" + recipe.scene + "\" has no root object \"" + recipe.cameraObject + "\"";
                return std::nullopt;
            }
            view = PerspectiveView(pose->transform().position(), pose->transform().rotation(),
                                   recipe.fieldOfView, aspect);
        }
        // Drawing is given the view but not the engine, so changes to the scene, such as clearing
        // the fog, come before this.
        renderer->Collect(engine);
        std::vector<float> depth;
        RgbaImage image = DrawInto(*renderer, view, recipe.width, recipe.height, &depth, why);
        if (image.pixels.empty()) return std::nullopt;
        // Beyond the map's edge a minimap is transparent; a view keeps its sky.
        if (recipe.kind == PictureKind::Minimap) return CutOut(image, depth, 1);
        Picture picture = PictureOf(image);
        // The target was cleared with alpha 0, so every fourth byte is set to make the whole view
        // opaque.
        for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
        ApplyVignette(picture, recipe.vignette);
        return picture;
    }

    // Icon: the template framed by the box of its meshes as the camera sees them.
    GameObject* object = loader.BuildTemplate(recipe.scene);
    if (!object) {
        *why = "the template \"" + recipe.scene + "\" cannot be built";
        return std::nullopt;
    }
    // The engine holds nothing but the template so far, so these corners are the template's alone.
    const std::vector<Vector3> corners = MeshCorners(engine);
    if (corners.empty()) {
        *why = "the template \"" + recipe.scene + "\" has no visible mesh";
        return std::nullopt;
    }
    Vector3 low = corners.front(), high = corners.front();
    for (const Vector3 at : corners) {
        low = {std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z)};
        high = {std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z)};
    }
    const Vector3 middle = (low + high) * 0.5f;
    // The diagonal of the world box, which sets the eye's distance and the far plane. The minimum
    // keeps a mesh of no size from putting the eye on top of it.
    const float reach = std::max((high - low).Magnitude(), 0.01f);
    const float yaw = recipe.yaw * 3.14159265f / 180, pitch = recipe.pitch * 3.14159265f / 180;
    // Yaw 0 looks at the template's front, which faces +z.
    const Vector3 toEye{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    // No corner is further than half the reach from the middle, so all lie between 1.5 and 2.5
    // reaches from the eye. That is inside the far plane at 4 and, even at the smallest reach of
    // 0.01, beyond the near plane at 0.01.
    const Vector3 eye = middle + toEye * (reach * 2);
    const Quaternion rotation = Quaternion::LookRotation(middle - eye);
    const Matrix4 look = Matrix4::View(eye, rotation);
    // Starts inside out, so the first corner replaces every bound.
    Vector3 viewLow{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    Vector3 viewHigh = viewLow * -1;
    for (const Vector3 at : corners) {
        // Measured along the camera's own axes, since the world box does not tell how wide or tall
        // the template looks from a turned camera.
        const Vector3 seen = look.TransformPoint(at);
        viewLow = {std::min(viewLow.x, seen.x), std::min(viewLow.y, seen.y), std::min(viewLow.z, seen.z)};
        viewHigh = {std::max(viewHigh.x, seen.x), std::max(viewHigh.y, seen.y), std::max(viewHigh.z, seen.z)};
    }
    // Fit the seen box (or its band) into the picture less its margins, keeping the picture's shape.
    const float usable = 1 - 2 * recipe.margin;
    const float seenHeight = viewHigh.y - viewLow.y;
    // The parts are fractions from the bottom: a box seen from -1 to 1 with parts 0.5 and 1 gives
    // the band 0 to 1, its upper half.
    const float bandLow = viewLow.y + seenHeight * recipe.partLow,
                bandHigh = viewLow.y + seenHeight * recipe.partHigh;
    // Only a whole template has to fit sideways; a band is framed by its height and may be cut off
    // at the sides.
    const bool isWhole = recipe.partLow <= 0 && recipe.partHigh >= 1;
    float halfHeight = (bandHigh - bandLow) * 0.5f / usable;
    float halfWidth = isWhole ? (viewHigh.x - viewLow.x) * 0.5f / usable : 0;
    // The width grows until the height fits too. At aspect 1, halves of 0.5 wide and 0.8 high both
    // become 0.8; at aspect 2, halves of 1 and 1 become 2 and 1. The minimum keeps the projection
    // from collapsing to no width.
    halfWidth = std::max({halfWidth, halfHeight * aspect, 0.001f});
    halfHeight = halfWidth / aspect;
    const float midX = (viewLow.x + viewHigh.x) * 0.5f, midY = (bandLow + bandHigh) * 0.5f;
    // A sun from above the camera's left shoulder, and more sky light than outdoors, so dark models read.
    GameObject& lightObject = engine.CreateGameObject("IconLight");
    SceneEnvironment* light = lightObject.AddComponent<SceneEnvironment>();
    const Vector3 right = rotation * Vector3{1, 0, 0};
    // The sum points from the template towards the sun, and the sign turns it into the way the
    // light travels. Being built from the camera's axes, it lights the template from the same side
    // at any yaw.
    light->sunDirection = (toEye + Vector3{0, 0.9f, 0} - right * 0.6f) * -1;
    light->ambient = 0.55f;
    light->fogStart = 100000;
    light->fogEnd = 200000;
    SceneView view;
    view.frustum = {eye, rotation, 60, aspect, 0.01f, reach * 4};
    view.view = look;
    view.projection = Matrix4::Orthographic(midX - halfWidth, midX + halfWidth, midY - halfHeight,
                                            midY + halfHeight, 0.01f, reach * 4);
    view.hasCamera = true;
    // Comes after the light is added, so that it is part of what is collected.
    renderer->Collect(engine);
    std::vector<float> depth;
    // Both sides grow by the same factor, so the aspect used for the projection still holds.
    const RgbaImage image = DrawInto(*renderer, view, recipe.width * kIconSupersample,
                                     recipe.height * kIconSupersample, &depth, why);
    if (image.pixels.empty()) return std::nullopt;
    return CutOut(image, depth, kIconSupersample);
}

}  // namespace sf
