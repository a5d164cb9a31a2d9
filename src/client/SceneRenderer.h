// Draws the 3D scene: every active, solid collider as its shape (box, sphere,
// capsule or triangle mesh), coloured by its object's tag, lit by one
// directional light, through the main camera (see Camera.h). A scene with
// shapes but no camera is viewed from above and behind its middle. Trigger
// volumes are invisible, as in the game. With shadows on, every shape casts
// into the sun's shadow map first (ShadowMap) and the lit pass filters it.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "client/GlProgram.h"
#include "client/Matrix4.h"
#include "client/RenderQuality.h"
#include "client/ShadowMap.h"
#include "client/ShapeMeshes.h"
#include "platform/ui/Color.h"

namespace sf {

class Collider;
class Engine;

// The colour a collider's object is drawn in, from its tag (surface or role).
Color ShapeColorOfTag(std::string_view tag);

struct SceneView {
    Matrix4 view;
    Matrix4 projection;
    ViewFrustum frustum;
    bool hasCamera = false;

    // The same view through a target of another shape (the scene drawn below the window's size).
    SceneView WithAspect(float aspect) const;
};

class SceneRenderer {
public:
    static std::unique_ptr<SceneRenderer> Create();

    // The view of the scene's main camera (or the default one); no camera and
    // no shapes leaves hasCamera false and nothing to draw.
    static SceneView ViewOf(const Engine& engine, float aspect);
    // The way the sun's light travels (normalised).
    static Vector3 LightDirection();
    // Draws the scene through view into the bound framebuffer; returns how many shapes were drawn.
    int Draw(const SceneView& view, const Engine& engine, const ShadowQuality& shadows = {});
    int Draw(const Engine& engine, float aspect, const ShadowQuality& shadows = {}) {
        return Draw(ViewOf(engine, aspect), engine, shadows);
    }
    // Whether the last Draw cast shadows (they were asked for and the map exists).
    bool isLastDrawShadowed() const { return isLastDrawShadowedValue; }

private:
    struct ShapeDraw {
        const GlMesh* mesh;
        Matrix4 model;
        Color color;
    };

    SceneRenderer() = default;
    GlMesh& Upload(std::unique_ptr<GlMesh>& slot, const MeshData& data);
    GlMesh* MeshOf(const Collider& collider);
    void CollectShapes(const Engine& engine);
    // The shadow map of this size, made on first use; null when the driver refused it.
    ShadowMap* ShadowMapOfSize(int size);
    void CastShadows(const Matrix4& lightViewProjection);

    std::unique_ptr<GlProgram> program;
    GLint modelLocation = -1, viewProjectionLocation = -1, colorLocation = -1, lightLocation = -1;
    GLint lightViewProjectionLocation = -1, shadowMapLocation = -1, shadowFilterLocation = -1,
          shadowTexelLocation = -1, normalOffsetLocation = -1, eyeLocation = -1, shadowDistanceLocation = -1;
    std::vector<ShapeDraw> shapes;
    std::unique_ptr<ShadowMap> shadowMap;
    int refusedShadowMapSize = 0;
    bool isLastDrawShadowedValue = false;
    std::unique_ptr<GlMesh> box, sphere;
    std::map<std::pair<float, float>, std::unique_ptr<GlMesh>> capsules;
    std::map<const void*, std::unique_ptr<GlMesh>> triangleMeshes;
};

}  // namespace sf
