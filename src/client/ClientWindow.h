// The desktop window: an SDL2 window with an OpenGL 3.3 core context that,
// hooked to the start of every engine frame, takes the window's events into
// the game's input, plays the audio sources, and draws the scene and its
// widgets as the last frame left them. Closing the window quits the engine.
// Registers the GraphicsSettings the drawing follows for as long as it is open.
// Finish() draws once more and, when the run asked for one, writes that frame
// to a PNG screenshot. Each scene's mean frame time (drawing and presenting)
// is logged at the end.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/FramePresenter.h"

namespace sf {

class Engine;

// Opens the window, or prints how to run headless and returns null when no
// display (or no OpenGL 3.3) is there.
std::unique_ptr<FramePresenter> OpenClientWindow(Engine& engine, const PresenterOptions& options);

}  // namespace sf
