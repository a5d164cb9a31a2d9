// Draws one frame of the running game into the current OpenGL context: the
// 3D scene through its main camera (or, without one, the menus' backdrop),
// then every widget tree on top, laying out those built without a layout
// first (UiAutoLayout). Holds the GPU resources of both; needs a current
// OpenGL 3.3 core context for its whole life.
#pragma once

#include <memory>

#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "client/UiAutoLayout.h"
#include "client/UiRenderer.h"
#include "platform/core/Math.h"

namespace sf {

class Engine;

class FrameRenderer {
public:
    // Null (after a logged reason) when a shader or the fonts cannot be loaded.
    static std::unique_ptr<FrameRenderer> Create();

    void Draw(Engine& engine, Vector2 drawableSize);
    // The pixels of the frame drawn last (top row first); reads the bound framebuffer.
    static RgbaImage ReadPixels(Vector2 drawableSize);

    UiRenderer& ui() { return *uiRenderer; }

private:
    FrameRenderer() = default;

    std::unique_ptr<SceneRenderer> sceneRenderer;
    std::unique_ptr<UiRenderer> uiRenderer;
    UiAutoLayout autoLayout;
};

}  // namespace sf
