// Draws the 3D scene: every active, solid collider as its shape (box, sphere,
// capsule or triangle mesh), coloured by its object's tag, lit by one
// directional light, through the main camera (see Camera.h). A scene with
// shapes but no camera is viewed from above and behind its middle. Trigger
// volumes are invisible, as in the game.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "client/GlProgram.h"
#include "client/Matrix4.h"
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
    bool hasCamera = false;
};

class SceneRenderer {
public:
    static std::unique_ptr<SceneRenderer> Create();

    // The view of the scene's main camera (or the default one); no camera and
    // no shapes leaves hasCamera false and nothing to draw.
    static SceneView ViewOf(const Engine& engine, float aspect);
    // Returns how many shapes were drawn.
    int Draw(const Engine& engine, float aspect);

private:
    SceneRenderer() = default;
    GlMesh& Upload(std::unique_ptr<GlMesh>& slot, const MeshData& data);
    GlMesh* MeshOf(const Collider& collider);

    std::unique_ptr<GlProgram> program;
    GLint modelLocation = -1, viewProjectionLocation = -1, colorLocation = -1, lightLocation = -1;
    std::unique_ptr<GlMesh> box, sphere;
    std::map<std::pair<float, float>, std::unique_ptr<GlMesh>> capsules;
    std::map<const void*, std::unique_ptr<GlMesh>> triangleMeshes;
};

}  // namespace sf
