// Draws one frame of the running game into the current OpenGL context: the
// 3D scene with its sky through its main camera (or, with neither a camera nor
// a mesh, the menus' backdrop) at the resolution, multisampling and shadows of
// the graphics settings, then every widget tree on top at the full size,
// laying out those built without a layout first (UiAutoLayout). Holds the GPU resources of both; needs a
// current OpenGL 3.3 core context for its whole life.
#pragma once

#include <memory>

#include "client/PngFile.h"
#include "client/RenderQuality.h"
#include "client/SceneRenderTarget.h"
#include "client/SceneRenderer.h"
#include "client/UiAutoLayout.h"
#include "client/UiRenderer.h"
#include "base/Math.h"

namespace sf {

class Engine;
class GraphicsSettings;

class FrameRenderer {
public:
    // Null (after a logged reason) when a shader or the fonts cannot be loaded.
    static std::unique_ptr<FrameRenderer> Create();

    // Draws into the bound framebuffer, which is drawableSize pixels.
    void Draw(Engine& engine, Vector2 drawableSize, const GraphicsSettings& settings);
    // The quality the last frame was drawn with; its size is the scene's render target.
    const RenderQuality& lastQuality() const { return quality; }
    // The pixels of the frame drawn last (top row first); reads the bound framebuffer.
    static RgbaImage ReadPixels(Vector2 drawableSize);

    UiRenderer& ui() { return *uiRenderer; }

private:
    FrameRenderer() = default;

    // Draws the scene, through the scene target when the quality needs one.
    void DrawScene(const SceneView& view, int width, int height);

    std::unique_ptr<SceneRenderer> sceneRenderer;
    SceneRenderTarget sceneTarget;
    RenderQuality quality;
    RenderQuality drawnQuality;  // the last one logged
    bool hasQuality = false;
    std::unique_ptr<UiRenderer> uiRenderer;
    UiAutoLayout autoLayout;
};

}  // namespace sf
