// The UI canvases of an engine drawn offscreen into a picture, for the display tests:
// a canvas covering the screen one canvas unit to a pixel to hang panels on, and a
// frame of every canvas over an optional backdrop, kept as a PNG when asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace sf::test {

struct Backdrop {
    Color top;
    Color bottom;
};

// The menus' sky-to-sand gradient.
inline constexpr Backdrop kMenuBackdrop{{0.35f, 0.45f, 0.55f, 1}, {0.5f, 0.5f, 0.45f, 1}};

inline GameObject& MakeScreenCanvas(Engine& engine, int width, int height) {
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvasObject.AddComponent<RectTransform>();
    Canvas* canvas = canvasObject.AddComponent<Canvas>();
    canvas->SetReferenceResolution({static_cast<float>(width), static_cast<float>(height)}, 1);
    canvas->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    return canvasObject;
}

// Draws every canvas of the engine at that screen size and returns the frame; keeps it
// as <folder>/<keepAs> when the environment variable keepVariable names a folder.
inline RgbaImage DrawCanvasPicture(UiRenderer& ui, const Engine& engine, Vector2 screen,
                                   const std::optional<Backdrop>& backdrop, const char* keepVariable,
                                   const std::string& keepAs) {
    OffscreenTarget target(static_cast<int>(screen.x), static_cast<int>(screen.y));
    EXPECT_TRUE(target.isComplete());
    target.Bind();
    ui.Begin(screen);
    if (backdrop) ui.DrawBackdrop(backdrop->top, backdrop->bottom);
    ui.DrawCanvases(engine);
    ui.Flush();
    RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    if (const char* folder = std::getenv(keepVariable))
        WritePngFile(std::filesystem::path(folder) / keepAs, image);
    return image;
}

}  // namespace sf::test
