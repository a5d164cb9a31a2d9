/*
 * Runs a frame in a fixed order: clear, pick the quality, pose, collect, draw the scene, then lay
 * out and draw the widgets over it. The quality member ties the steps together: Draw sets it from
 * the settings, DrawScene may overwrite its size and multisampling, and only then is it logged.
 * Without a camera the scene step is skipped and a gradient stands behind the widgets.
 */
#include "client/FrameRenderer.h"

#include <GL/glcorearb.h>

#include <algorithm>

#include "platform/animation/Animator.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/GraphicsSettings.h"

namespace sf {
namespace {

constexpr Color kBackdropTop{0.16f, 0.2f, 0.3f, 1};
// Doubles as the colour Draw clears the window to.
constexpr Color kBackdropBottom{0.05f, 0.06f, 0.09f, 1};

}  // namespace

// Both renderers are tried before the check, so a failure in the first does not keep the second
// from reporting its own.
std::unique_ptr<FrameRenderer> FrameRenderer::Create() {
    std::unique_ptr<FrameRenderer> renderer(new FrameRenderer());
    renderer->sceneRenderer = SceneRenderer::Create();
    renderer->uiRenderer = UiRenderer::Create();
    if (!renderer->sceneRenderer || !renderer->uiRenderer) return nullptr;
    return renderer;
}

// The scene goes straight to the window only when size matches and multisampling is off; 1920x1080
// with 4 samples still needs the target. The fallback writes the window's size back into quality,
// so lastQuality tells what was really drawn.
void FrameRenderer::DrawScene(const SceneView& view, int width, int height) {
    const bool isScaled = quality.width != width || quality.height != height || quality.msaaSamples > 0;
    if (isScaled && sceneTarget.Prepare(quality.width, quality.height, quality.msaaSamples)) {
        // Asked for before Bind replaces it: the caller's framebuffer need not be 0, and Present
        // has to copy into it.
        GLint window = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
        sceneTarget.Bind();
        // The clear in Draw reached the window's framebuffer, not this target, whose depth still
        // needs its own.
        glClear(GL_DEPTH_BUFFER_BIT);
        // Rounded target sizes can differ slightly in shape: a 1001x501 window is 1.998, a 500x250
        // target 2.0.
        const float aspect = static_cast<float>(quality.width) / static_cast<float>(quality.height);
        sceneRenderer->Draw(view.WithAspect(aspect), quality.shadows, quality.pointLights);
        sceneTarget.Present(static_cast<GLuint>(window), width, height);
        return;
    }
    // At the window's own size, or when the target is refused.
    quality.width = width;
    quality.height = height;
    quality.msaaSamples = 0;
    sceneRenderer->Draw(view, quality.shadows, quality.pointLights);
}

void FrameRenderer::Draw(Engine& engine, Vector2 drawableSize, const GraphicsSettings& settings) {
    // At least 1, so a window of size 0 cannot make the aspect ratio divide by zero.
    const int width = std::max(static_cast<int>(drawableSize.x), 1);
    const int height = std::max(static_cast<int>(drawableSize.y), 1);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor test, so one left on would clear only part of the frame.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kBackdropBottom.r, kBackdropBottom.g, kBackdropBottom.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    quality = RenderQualityOf(settings, width, height);
    // Rigs are posed only where a frame is drawn: headless runs need no bone turned.
    for (Animator* animator : engine.FindObjectsOfType<Animator>()) animator->ApplyPose();
    // Read once a frame: collecting the meshes and finding the camera walk every object.
    sceneRenderer->Collect(engine);
    const SceneView view =
        sceneRenderer->ViewOf(engine, static_cast<float>(width) / static_cast<float>(height));
    const bool hasScene = view.hasCamera;
    if (hasScene) DrawScene(view, width, height);
    // Compared after DrawScene, which may have changed quality, so a line is logged on the first
    // scene frame and on changes, not per frame.
    if (hasScene && (!hasQuality || quality != drawnQuality)) {
        Log("Graphics quality " + std::to_string(settings.quality()) + ": " + quality.Describe());
        drawnQuality = quality;
        hasQuality = true;
    }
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
    // Rows follow each other without gaps, as the buffer's size assumes; an alignment of 8 would
    // pad rows of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    // OpenGL's rows start at the bottom; PNG's at the top.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    // With a height of 3, output row 0 takes row 2 of the buffer and row 2 takes row 0.
    for (int row = 0; row < image.height; ++row) {
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(image.height - 1 - row) * rowBytes, rowBytes,
                    image.pixels.data() + static_cast<std::size_t>(row) * rowBytes);
    }
    return image;
}

}  // namespace sf
