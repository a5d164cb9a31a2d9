#include "client/FrameRenderer.h"

#include <GL/glcorearb.h>

#include "platform/engine/Engine.h"

namespace sf {

std::unique_ptr<FrameRenderer> FrameRenderer::Create() {
    return std::unique_ptr<FrameRenderer>(new FrameRenderer());
}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::Draw(Engine&, Vector2 drawableSize) {
    glViewport(0, 0, static_cast<GLsizei>(drawableSize.x), static_cast<GLsizei>(drawableSize.y));
    glClearColor(0.12f, 0.14f, 0.18f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

RgbaImage FrameRenderer::ReadPixels(Vector2 drawableSize) const {
    RgbaImage image;
    image.width = static_cast<int>(drawableSize.x);
    image.height = static_cast<int>(drawableSize.y);
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    for (int row = 0; row < image.height; ++row) {
        std::copy_n(bottomUp.data() + (image.height - 1 - row) * rowBytes, rowBytes,
                    image.pixels.data() + row * rowBytes);
    }
    return image;
}

}  // namespace sf
