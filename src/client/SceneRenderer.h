// Draws the 3D scene: the sky, then every active, enabled MeshRenderer (see
// MeshInstances) through the main camera (see Camera.h), lit by the scene's
// sun and the few point lights nearest the eye that reach into the view (see
// PointLights), faded into its fog with distance and patterned by surface. A scene with
// meshes but no camera is viewed from above and behind its middle. Each
// primitive shape is one instanced draw of what lies in view; with shadows on,
// the casters in the sun's box draw into its shadow map first (ShadowMap).
// Needs a current OpenGL 3.3 core context for its whole life.
#pragma once

#include <memory>
#include <vector>

#include "client/GlProgram.h"
#include "client/Matrix4.h"
#include "client/MeshInstances.h"
#include "client/PointLights.h"
#include "client/RenderQuality.h"
#include "client/SceneLook.h"
#include "client/ShadowMap.h"
#include "client/SkyRenderer.h"

namespace sf {

class Engine;

struct SceneView {
    Matrix4 view;
    Matrix4 projection;
    ViewFrustum frustum;
    bool hasCamera = false;

    // The same view through a target of another shape (the scene drawn below the window's size).
    SceneView WithAspect(float aspect) const;
};

// What the last Draw did.
struct SceneDrawStats {
    int collected = 0;  // mesh renderers in the scene
    int drawn = 0;      // instances in view
    int casters = 0;    // instances drawn into the shadow map
    int drawCalls = 0;
    int pointLights = 0;  // lights that lit the surfaces
};

class SceneRenderer {
public:
    // Null (after a logged reason) when a shader is refused.
    static std::unique_ptr<SceneRenderer> Create();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Reads the scene's mesh renderers and environment; once a frame, before ViewOf and Draw.
    void Collect(const Engine& engine);
    // The view of the scene's main camera, or without one a view over the
    // collected meshes; neither leaves hasCamera false and nothing to draw.
    SceneView ViewOf(const Engine& engine, float aspect) const;
    // Draws the sky and the collected meshes through view into the bound framebuffer, lit
    // by at most pointLightLimit point lights; returns how many instances were in view.
    int Draw(const SceneView& view, const ShadowQuality& shadows = {}, int pointLightLimit = 4);
    int Draw(const Engine& engine, float aspect, const ShadowQuality& shadows = {}, int pointLightLimit = 4) {
        Collect(engine);
        return Draw(ViewOf(engine, aspect), shadows, pointLightLimit);
    }

    const SceneLook& look() const { return sceneLook; }
    // Whether the last Draw cast shadows (they were asked for and the map exists).
    bool isLastDrawShadowed() const { return isLastDrawShadowedValue; }
    const SceneDrawStats& lastStats() const { return stats; }

private:
    struct ShapeMesh {
        MeshShape shape;
        std::unique_ptr<GlMesh> mesh;
    };

    SceneRenderer() = default;
    const GlMesh& MeshOf(MeshShape shape);
    // The shadow map of this size, made on first use; null when the driver refused it.
    ShadowMap* ShadowMapOfSize(int size);
    void DrawBatches(InstanceBatch::Pass pass);
    void SetLitUniforms(const SceneView& view, const Matrix4& lightViewProjection, const ShadowMap* map,
                        const ShadowQuality& shadows) const;
    void SetPointLightUniforms(const std::vector<PointLight>& lights) const;

    std::unique_ptr<GlProgram> program;
    std::unique_ptr<GlProgram> depthProgram;
    std::unique_ptr<SkyRenderer> sky;
    GLint viewProjectionLocation = -1, eyeLocation = -1, lightLocation = -1, sunColorLocation = -1,
          ambientLocation = -1, fogColorLocation = -1, fogRangeLocation = -1,
          lightViewProjectionLocation = -1, normalOffsetLocation = -1, shadowMapLocation = -1,
          shadowFilterLocation = -1, shadowTexelLocation = -1, shadowDistanceLocation = -1,
          depthLightViewProjectionLocation = -1, pointLightCountLocation = -1, pointLightPlacesLocation = -1,
          pointLightColorsLocation = -1;
    GLuint instanceBuffer = 0;
    std::vector<ShapeMesh> meshes;
    std::vector<MeshInstance> instances;
    std::vector<PointLight> pointLights;
    DrawList drawList;
    SceneLook sceneLook = SceneLook::Daylight();
    std::unique_ptr<ShadowMap> shadowMap;
    int refusedShadowMapSize = 0;
    bool isLastDrawShadowedValue = false;
    SceneDrawStats stats;
};

}  // namespace sf
