// Draws one frame of the running game into the current OpenGL context: the
// 3D scene through its main camera, then every widget tree on top. Holds the
// GPU resources of both; needs a current OpenGL 3.3 core context for its life.
#pragma once

#include <memory>

#include "client/PngFile.h"
#include "platform/core/Math.h"

namespace sf {

class Engine;

class FrameRenderer {
public:
    // Null (after a logged reason) when a shader or font resource cannot be built.
    static std::unique_ptr<FrameRenderer> Create();
    ~FrameRenderer();

    void Draw(Engine& engine, Vector2 drawableSize);
    // The pixels of what was drawn last (top row first).
    RgbaImage ReadPixels(Vector2 drawableSize) const;

private:
    FrameRenderer() = default;
};

}  // namespace sf
