/*
 * Presents the engine's frames in an SDL window with OpenGL, and takes input and sound along in
 * the same step. Open builds everything in order and, last of all, hooks RunFrame to the start of
 * each engine frame; from then on RunFrame polls events, updates the audio, draws and swaps.
 * Finish draws a last picture, saves it if asked and logs the mean times per scene. Teardown runs
 * in the destructor, which also copes with an Open that stopped halfway.
 */
#include "client/ClientWindow.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>

#include "client/AudioPlayer.h"
#include "client/FrameRenderer.h"
#include "client/InputBridge.h"
#include "client/PngFile.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/graphics/GraphicsSettings.h"

namespace sf {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

void PrintNoDisplay(const std::string& reason) {
    std::cerr << "squadfall: cannot open a window: " << reason << "\n"
              << "  To run without a window, pass --headless, e.g.\n"
              << "    squadfall --headless --seconds 10 --log\n"
              << "  or give it a virtual display: xvfb-run -a squadfall ...\n";
}

// Running totals for one scene, from which Finish works out the mean.
struct FrameStatistics {
    double seconds = 0;
    long frames = 0;
};

// Keeps a reference to the engine and unhooks itself from it when destroyed, so the engine has to
// outlive the window.
class ClientWindow final : public FramePresenter {
public:
    ClientWindow(Engine& engine, std::filesystem::path screenshotFile, bool isMouseTouch)
        : engine(engine), screenshotFile(std::move(screenshotFile)), isMouseTouch(isMouseTouch) {}

    // The order matters. The hook goes first, so the engine cannot call RunFrame on parts that are
    // gone. The renderer goes while the OpenGL context still exists, because its resources live in
    // that context, and the audio player closes its device before SDL_Quit. After a failed Open
    // some of these were not made, which the checks and the empty pointers allow for.
    ~ClientWindow() override {
        if (hookId != 0) engine.RemoveFrameStartHook(hookId);
        graphicsRegistration.reset();
        audio.reset();
        input.reset();
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (isSdlStarted) SDL_Quit();
    }

    // On failure this prints the reason and returns false without cleaning up; what was made so
    // far is released by the destructor.
    bool Open() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            PrintNoDisplay(std::string("no display (") + SDL_GetError() + ")");
            return false;
        }
        isSdlStarted = true;
        // SDL falls back to an invisible offscreen surface when no display answers;
        // a player would see nothing, so only an explicit SDL_VIDEODRIVER gets one.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // A variable that is set but empty counts as not chosen.
        const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(chosen && *chosen)) {
            PrintNoDisplay("no display (set DISPLAY or WAYLAND_DISPLAY)");
            return false;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("Squadfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                  kDefaultHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            PrintNoDisplay(std::string("the window was refused (") + SDL_GetError() + ")");
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            PrintNoDisplay(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
            return false;
        }
        // The frame loop paces frames itself; vsync would only add a second wait.
        SDL_GL_SetSwapInterval(0);
        // glGetString needs a current context, which SDL_GL_CreateContext has just made.
        Log(std::string("Window open (") + SDL_GetCurrentVideoDriver() + "): OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        renderer = FrameRenderer::Create();
        if (!renderer) {
            PrintNoDisplay("the OpenGL drawing resources could not be built (see the log)");
            return false;
        }
        input = std::make_unique<InputBridge>(engine, isMouseTouch);
        audio = std::make_unique<AudioPlayer>(std::filesystem::path(SQUADFALL_DATA_DIR) / "Audio");
        // The hub hands the profile's quality and shadow settings to it when it loads them.
        graphicsRegistration = std::make_unique<ScopedService<GraphicsSettings>>(&graphicsSettings);
        // Hooked last, because RunFrame uses the renderer, the input and the audio without
        // checking that they exist.
        hookId = engine.AddFrameStartHook([this] { RunFrame(); });
        return true;
    }

    // Returns false only when a screenshot was asked for and could not be written; without a file
    // name it returns true.
    bool Finish() override {
        DrawFrame();
        bool isWritten = true;
        if (!screenshotFile.empty()) {
            // The pixels are read before the swap, since the contents of the back buffer are
            // undefined after it.
            glReadBuffer(GL_BACK);
            const RgbaImage image = FrameRenderer::ReadPixels(DrawableSize());
            isWritten = WritePngFile(screenshotFile, image);
            if (isWritten) Log("Screenshot written to " + screenshotFile.string());
        }
        SDL_GL_SwapWindow(window);
        for (const auto& [scene, statistics] : frameTimes) {
            // Guards the division by the frame count below.
            if (statistics.frames == 0) continue;
            // Total seconds become mean milliseconds: 1.5 s over 300 frames is logged as 5 ms.
            Log("Frame time in scene " + scene + ": " +
                std::to_string(statistics.seconds * 1000.0 / statistics.frames) + " ms mean over " +
                std::to_string(statistics.frames) + " frames");
        }
        return isWritten;
    }

private:
    // Size in pixels, which on a high-density display can be larger than the window's size in
    // screen units. Both sides are kept at 1 or more, so users of the size need not handle zero.
    Vector2 DrawableSize() const {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        return {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
    }

    void RunFrame() {
        // Quit is only requested here; the rest of this frame is still drawn and timed.
        if (!input->PollEvents(window, DrawableSize())) engine.Quit();
        audio->Update(engine);
        // The clock starts after input and audio, so the statistics cover just drawing and
        // swapping.
        const auto start = std::chrono::steady_clock::now();
        DrawFrame();
        SDL_GL_SwapWindow(window);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (engine.activeSceneName().empty()) return;  // the frame before the first scene
        // The first frame of a scene creates its entry with zero totals. A scene that is entered
        // again adds to the same entry, as the name is the key.
        FrameStatistics& statistics = frameTimes[engine.activeSceneName()];
        statistics.seconds += spent.count();
        ++statistics.frames;
    }

    void DrawFrame() { renderer->Draw(engine, DrawableSize(), graphicsSettings); }

    Engine& engine;
    std::filesystem::path screenshotFile;
    bool isSdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<FrameRenderer> renderer;
    std::unique_ptr<InputBridge> input;
    const bool isMouseTouch;
    std::unique_ptr<AudioPlayer> audio;
    // Declared before the registration that points to it, so it outlives that registration.
    GraphicsSettings graphicsSettings;
    std::unique_ptr<ScopedService<GraphicsSettings>> graphicsRegistration;
    // 0 means that no hook was added, which the destructor checks.
    int hookId = 0;
    std::map<std::string, FrameStatistics> frameTimes;
};

}  // namespace

// The caller owns the window. If Open fails, the object is destroyed on return and gives back
// whatever it had set up.
std::unique_ptr<FramePresenter> OpenClientWindow(Engine& engine, const PresenterOptions& options) {
    auto window = std::make_unique<ClientWindow>(engine, options.screenshotFile, options.isMouseTouch);
    if (!window->Open()) return nullptr;
    return window;
}

}  // namespace sf
