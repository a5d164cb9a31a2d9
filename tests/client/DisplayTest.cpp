// The client on a real (virtual) display: xvfb-run with software OpenGL. The
// game runs in real time, so each run lasts its --seconds; the label test
// runs this binary again under xvfb-run to get a GL context of its own.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "ChildProcess.h"
#include "CloudServerProcess.h"
#include "LocalCloudDeployment.h"
#include "OffscreenContext.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "client/SceneRenderer.h"
#include "client/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf::test {
namespace {

// Runs the game, or this test binary again, as child processes on a virtual screen with software
// OpenGL and judges the results from exit codes, output text and pixels. The windowed tests wrap
// the game's command line, let it write a screenshot, then read that PNG back and count its bright
// pixels and colours. The drawing tests use the Offscreen fixture instead, and one Display test
// starts them in a child that has a GL context. Tests that need xvfb-run skip themselves when the
// shell cannot find it.
bool HasXvfbRun() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

// Passed as extra environment to the children that draw, so that Mesa renders on the CPU and no
// graphics card is needed.
const std::vector<std::string> kSoftwareGl{"LIBGL_ALWAYS_SOFTWARE=1"};

// Puts xvfb-run and its options in front of a command. The screen description stays one element
// because it is the single value of -s.
std::vector<std::string> UnderXvfb(std::vector<std::string> command) {
    // Parallel test runs start their searches for a free display at different numbers,
    // so two xvfb-run -a rarely race for the same one.
    static std::atomic<int> runs{0};
    // The first display number lies between 100 and 20099. Process 4000 starts its first search at
    // 100 + 28000 % 20000 = 8100 and its second at 8231, since each call in the process moves on
    // by 131.
    const int first = 100 + static_cast<int>((::getpid() * 7 + runs++ * 131) % 20000);
    std::vector<std::string> wrapped{
        "xvfb-run", "-a", "-n", std::to_string(first), "-s", "-screen 0 1280x720x24"};
    // The command must come last: xvfb-run takes what follows its own options as the program to
    // run.
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

// A windowed run that writes a screenshot; returns its output.
std::string RunWithScreenshot(const std::filesystem::path& dataDir, const std::filesystem::path& png,
                              const char* seconds, const std::filesystem::path& outputFile) {
    ChildProcess game(UnderXvfb({SQUADFALL_BINARY, "--screenshot", png.string(), "--seconds", seconds,
                                 "--log", "--data-dir", dataDir.string()}),
                      outputFile, kSoftwareGl);
    // These checks do not stop the function, so a failed run still returns its output for the
    // caller to print.
    EXPECT_TRUE(game.IsStarted());
    EXPECT_EQ(game.Wait(), 0);
    return ReadWholeFile(outputFile);
}

// Measures that tell a drawn frame from an empty one without comparing it to a stored picture.
struct PixelCounts {
    std::size_t bright = 0;  // near-white pixels: text and light widgets
    std::size_t colours = 0;
};

// Walks RGBA bytes four at a time and ignores alpha.
PixelCounts CountPixels(const RgbaImage& image) {
    PixelCounts counts;
    std::set<std::uint32_t> seen;
    // Testing i + 3 keeps the reads inside the buffer even if its length is not a multiple of
    // four.
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const auto r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
        if (r > 200 && g > 200 && b > 200) ++counts.bright;
        // Packs a colour into one number, so red 18, green 52, blue 86 becomes 0x123456. The set
        // stops growing at 100000 entries, which bounds memory; the colour count is therefore
        // exact only below that.
        if (seen.size() < 100000) seen.insert(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
    }
    counts.colours = seen.size();
    return counts;
}

// Copies the frame time lines of a child's log into the test output for a person to read; nothing
// is checked against them.
void PrintFrameTimes(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Frame time in scene") != std::string::npos) std::cout << "  " << line << "\n";
    }
}

// Runs without the xvfb-run wrapper and removes the display variables through env, so the result
// is the same on a developer's desktop as on a server.
TEST(Display, WithoutADisplayTheGameSaysHowToRunHeadless) {
    TemporaryFolder folder{"squadfall-client"};
    const std::filesystem::path output = folder.Path() / "out.txt";
    // No X or Wayland server to reach: the window cannot open.
    ChildProcess game({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                       SQUADFALL_BINARY, "--seconds", "1", "--data-dir", folder.Path().string()},
                      output);
    ASSERT_TRUE(game.IsStarted());
    EXPECT_NE(game.Wait(), 0);
    EXPECT_NE(ReadWholeFile(output).find("--headless"), std::string::npos) << ReadWholeFile(output);
}

TEST(Display, TheStartUpSceneScreenshotShowsItsStatusLine) {
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    TemporaryFolder folder{"squadfall-client"};
    const std::filesystem::path png = folder.Path() / "start.png";
    const std::string output =
        RunWithScreenshot(folder.Path() / "game", png, "1.5", folder.Path() / "out.txt");
    const auto image = ReadPngFile(png);
    // Must stop the test here, as the lines below dereference the optional image.
    ASSERT_TRUE(image) << output;
    EXPECT_EQ(image->width, 1280);
    EXPECT_EQ(image->height, 720);
    const PixelCounts counts = CountPixels(*image);
    EXPECT_GT(counts.bright, 300u) << "no status line was drawn";
    EXPECT_GT(counts.colours, 20u);
    PrintFrameTimes(output);
}

TEST(Display, AReturningPlayerReachesTheHomeSceneInTheWindow) {
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    TemporaryFolder folder{"squadfall-client"};
    // Declared after the folder, so it is destroyed first, while the folder object it was given a
    // path from still exists.
    const CloudServerProcess cloudd(CLOUDD_BINARY, folder.Path(), "operator-token-unused");
    ASSERT_TRUE(cloudd.IsRunning()) << "cloudd did not report its port";
    const std::string port = std::to_string(cloudd.Port());
    const std::filesystem::path game = folder.Path() / "game";
    // Both runs below use this same data directory, which is how the second one finds the player
    // made by the first.
    WriteDeploymentForCloud(game, port);

    // A headless first run makes the player (it picks the gender itself); the windowed run returns.
    {
        // The inner block ends this child's lifetime before the windowed run starts on the same
        // data.
        ChildProcess first({SQUADFALL_BINARY, "--headless", "--seconds", "10", "--data-dir", game.string()},
                           folder.Path() / "first.txt");
        ASSERT_EQ(first.Wait(), 0) << ReadWholeFile(folder.Path() / "first.txt");
    }
    const std::filesystem::path png = folder.Path() / "home.png";
    const std::string output = RunWithScreenshot(game, png, "6", folder.Path() / "second.txt");
    EXPECT_NE(output.find("Home scene loaded"), std::string::npos) << output;
    EXPECT_NE(output.find("Frame time in scene Home"), std::string::npos) << output;
    const auto image = ReadPngFile(png);
    ASSERT_TRUE(image) << output;
    EXPECT_GT(CountPixels(*image).colours, 20u) << "the home frame is one flat colour";
    PrintFrameTimes(output);
}

// Draws a label into an offscreen target and counts the pixels its glyphs cover.
std::size_t CoveredPixels(UiRenderer& ui, const char* text) {
    OffscreenTarget target(640, 160);
    EXPECT_TRUE(target.isComplete());
    target.Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.Begin({640, 160});
    ui.DrawText(text, 48, {{0, 0}, {640, 160}}, TextAlignment::Center, Color::White());
    ui.Flush();
    const RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    std::size_t covered = 0;
    // White text on black has equal channels, so the red byte alone is enough. Faint glyph edges
    // of 128 or less are not counted.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) covered += image.pixels[i] > 128;
    return covered;
}

// The drawing tests below need a GL context: this test runs them in a copy of
// this binary under xvfb-run; run directly they skip.
TEST(Display, OffscreenDrawingUnderXvfb) {
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    TemporaryFolder folder{"squadfall-client"};
    const std::filesystem::path output = folder.Path() / "out.txt";
    // On Linux this link names the running executable, whatever directory the test was started
    // from.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter has to match a test's full name from its start, so it picks the Offscreen suite
    // but not this test, whose name begins with Display. Otherwise the child would start children
    // of its own.
    ChildProcess child(UnderXvfb({self, "--gtest_filter=Offscreen.*"}), output,
                       {std::string(kChildVariable) + "=1", kSoftwareGl[0]});
    ASSERT_TRUE(child.IsStarted());
    const int status = child.Wait();
    const std::string report = ReadWholeFile(output);
    EXPECT_EQ(status, 0) << report;
    // Every offscreen test ran and passed: none skipped for want of a context.
    EXPECT_NE(report.find("[  PASSED  ]"), std::string::npos) << report;
    // A skipped test does not make the exit status non-zero, so the report has to be searched for
    // it.
    EXPECT_EQ(report.find("[  SKIPPED ]"), std::string::npos) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("covered pixels") != std::string::npos || line.find("shadow") != std::string::npos)
            std::cout << line << "\n";
    }
}

TEST_F(Offscreen, LabelsInThaiAndJapaneseCoverPixels) {
    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    const std::size_t thai = CoveredPixels(*ui, "ภาษาไทย");
    const std::size_t japanese = CoveredPixels(*ui, "日本語");
    const std::size_t empty = CoveredPixels(*ui, "");
    std::cout << "  covered pixels: Thai " << thai << ", Japanese " << japanese << "\n";
    EXPECT_GT(thai, 400u);
    EXPECT_GT(japanese, 400u);
    EXPECT_EQ(empty, 0u);
}

TEST_F(Offscreen, ARadialFillOfAQuarterCoversTheTopRightQuarterOnly) {
    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    OffscreenTarget target(100, 100);
    target.Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui->Begin({100, 100});
    ui->DrawPie({{0, 0}, {100, 100}}, 0.25f, Color::White());
    ui->Flush();
    const RgbaImage image = target.Read();  // top row first
    OffscreenTarget::Unbind();
    // Takes y counted upwards and turns it into a row counted from the top: isLit(70, 70) reads
    // row 29, column 70, which is byte 11880.
    const auto isLit = [&image](int x, int yUp) {
        return image.pixels[(static_cast<std::size_t>(99 - yUp) * 100 + x) * 4] > 128;
    };
    // One sample per quarter, each 20 pixels from both centre lines, so a soft edge of the fill
    // cannot sway the result.
    EXPECT_TRUE(isLit(70, 70));
    EXPECT_FALSE(isLit(30, 70));
    EXPECT_FALSE(isLit(70, 30));
    EXPECT_FALSE(isLit(30, 30));
}

// Places one box before the camera and one sphere behind it, then checks the number of meshes
// drawn and the colours at two points.
TEST_F(Offscreen, ABoxInFrontOfTheCameraFillsTheMiddleInItsColourAndTheSkyTheRest) {
    Engine engine;
    GameObject& eye = engine.CreateGameObject("Main Camera");
    eye.transform().SetPosition({0, 0, -5});
    eye.AddComponent<Camera>()->fieldOfView = 60;
    GameObject& crate = engine.CreateGameObject("Crate");
    crate.SetTag("Wood");
    MeshRenderer* crateMesh = crate.AddComponent<MeshRenderer>();
    crateMesh->size = {2, 2, 2};
    crateMesh->material.color = {0.55f, 0.38f, 0.22f, 1};
    GameObject& behind = engine.CreateGameObject("Behind the eye");
    behind.AddComponent<MeshRenderer>()->mesh = PrimitiveKind::Sphere;
    // The eye is at z -5 and the box is ahead of it towards larger z, so z -10 puts the sphere at
    // its back.
    behind.transform().SetPosition({0, 0, -10});
    engine.StepFrame(0.02f);

    auto scene = SceneRenderer::Create();
    ASSERT_NE(scene, nullptr);
    OffscreenTarget target(200, 100);
    target.Bind();
    glClearColor(0, 0, 0, 1);
    // Depth is cleared too, unlike in the flat drawing tests, because leftover depth values could
    // hide the box.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The 2.0 is the target's width over its height, 200 / 100; another ratio would stretch the
    // picture.
    EXPECT_EQ(scene->Draw(engine, 2.0f), 1) << "the sphere behind the eye is culled";
    const RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    // Here y counts down from the top row, so no flip is needed: pixel(100, 50) starts at byte
    // 40400. The pointer is valid only as long as the image lives.
    const auto pixel = [&image](int x, int y) {
        return &image.pixels[(static_cast<std::size_t>(y) * 200 + x) * 4];
    };
    const std::uint8_t* middle = pixel(100, 50);
    // Wood is brown: more red than blue, and lit.
    EXPECT_GT(middle[0], middle[2] + 20);
    // Rules out a box that has the right hue but is almost black.
    EXPECT_GT(middle[0], 40);
    const std::uint8_t* corner = pixel(2, 2);
    // The target was cleared to black, so blue in this corner can only have come from the scene's
    // own drawing.
    EXPECT_GT(corner[2], corner[0] + 40)
        << "the box spans about a third of the view; the sky is blue around it";
}

}  // namespace
}  // namespace sf::test
