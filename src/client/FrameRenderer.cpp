#include "client/FrameRenderer.h"

#include <GL/glcorearb.h>

#include <algorithm>

#include "platform/engine/Engine.h"

namespace sf {
namespace {

constexpr Color kSkyColor{0.53f, 0.68f, 0.84f, 1};
constexpr Color kBackdropTop{0.16f, 0.2f, 0.3f, 1};
constexpr Color kBackdropBottom{0.05f, 0.06f, 0.09f, 1};

}  // namespace

std::unique_ptr<FrameRenderer> FrameRenderer::Create() {
    std::unique_ptr<FrameRenderer> renderer(new FrameRenderer());
    renderer->sceneRenderer = SceneRenderer::Create();
    renderer->uiRenderer = UiRenderer::Create();
    if (!renderer->sceneRenderer || !renderer->uiRenderer) return nullptr;
    return renderer;
}

void FrameRenderer::Draw(Engine& engine, Vector2 drawableSize) {
    glViewport(0, 0, static_cast<GLsizei>(drawableSize.x), static_cast<GLsizei>(drawableSize.y));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = drawableSize.x / std::max(drawableSize.y, 1.0f);
    const bool hasScene = sceneRenderer->Draw(engine, aspect) > 0;
    autoLayout.Update(engine);
    uiRenderer->Begin(drawableSize);
    if (!hasScene) uiRenderer->DrawBackdrop(kBackdropTop, kBackdropBottom);
    uiRenderer->DrawCanvases(engine);
}

RgbaImage FrameRenderer::ReadPixels(Vector2 drawableSize) {
    RgbaImage image;
    image.width = static_cast<int>(drawableSize.x);
    image.height = static_cast<int>(drawableSize.y);
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    // OpenGL's rows start at the bottom; PNG's at the top.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    for (int row = 0; row < image.height; ++row) {
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(image.height - 1 - row) * rowBytes, rowBytes,
                    image.pixels.data() + static_cast<std::size_t>(row) * rowBytes);
    }
    return image;
}

}  // namespace sf
