// The scene pictures drawn for real (xvfb-run, software OpenGL): a minimap puts a
// known solid of its map at the pixel its scale and centre say; every shipped
// minimap, loading picture and icon is drawn and not blank (icons on a
// transparent background); sprites reach the screen through the UI renderer,
// tinted and cut by their fill, and an unknown sprite keeps the flat colour.
// Set SQUADFALL_PICTURES_OUT to a folder to keep every shipped picture as PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "TemporaryFolder.h"
#include "client/OffscreenTarget.h"
#include "client/ScenePictureRenderer.h"
#include "client/UiRenderer.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/pictures/PictureRecipeReader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sf::test {
namespace {

// Draws picture recipes in an offscreen GL context and judges them by the pixels read back. Two
// tests write a small map or template into a temporary folder and hand its recipe straight to a
// ScenePictureRenderer; two more load the shipped pictures through a PictureLibrary, which gets
// the renderer before its first Load and writes to a temporary cache. The sprite test draws a
// canvas through UiRenderer into an OffscreenTarget. The plain PictureDisplay test runs all of
// these under xvfb-run, picking them by the suite name this empty class gives them.
class PictureOffscreen : public Offscreen {};

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// Rows are packed without padding, four bytes a pixel: in a 128 wide picture, pixel 73, 28 starts
// at byte (28 * 128 + 73) * 4 = 14628. x and y must lie inside the picture.
Rgba At(const Picture& picture, int x, int y) {
    const std::uint8_t* at = &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return {at[0], at[1], at[2], at[3]};
}

// Compares ratios instead of one exact colour, so a shaded red still passes. Mid grey 128, 128,
// 128 clears the floor of 120 but fails, since 128 is not above 256.
bool IsRed(Rgba pixel) { return pixel.r > 120 && pixel.r > 2 * pixel.g && pixel.r > 2 * pixel.b; }

// An ofstream does not create folders, so the parent comes first. The stream is a temporary that
// closes at the end of its statement, so the text is written out before a renderer opens the file.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Colours (4 bits a channel) of the opaque pixels and the share of pixels that are opaque.
std::pair<std::size_t, double> ColoursAndCoverage(const Picture& picture) {
    std::set<int> colours;
    std::size_t opaque = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        // An edge pixel less than half opaque counts as background, for the colours and for the
        // coverage.
        if (picture.pixels[i + 3] < 128) continue;
        ++opaque;
        // Shifts bind tighter than |, so the key is one hex digit a channel: #3a3f44 becomes 334.
        // Shades that differ only in their low four bits count as one colour.
        colours.insert(picture.pixels[i] >> 4 << 8 | picture.pixels[i + 1] >> 4 << 4 |
                       picture.pixels[i + 2] >> 4);
    }
    // The share is taken over the whole picture, transparent pixels included: 8192 opaque pixels
    // of 256 x 128 give 0.25.
    return {colours.size(), static_cast<double>(opaque) / (picture.width * picture.height)};
}

// Picture names hold a folder, as in Gun_Icons/Gun_1101, so the folder is made for each picture
// and not once for the output root.
void KeepPicture(const char* folder, const std::string& name, const Picture& picture) {
    const std::filesystem::path path = std::filesystem::path(folder) / (name + ".png");
    std::filesystem::create_directories(path.parent_path());
    WritePngFile(path, RgbaImageOf(picture));
}

TEST_F(PictureOffscreen, AMinimapPutsASolidWhereItsScaleAndCentreSay) {
    TemporaryFolder folder{"squadfall-pictures"};
    // A grey ground and a 2 m red post at world (40, -10), seen at Map_04's minimap values.
    Write(folder.Path() / "Maps/Fixture.json", R"({"format": 1, "objects": [
        {"name": "Ground", "position": [36, -0.5, -17], "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": [200, 1, 200], "color": "#808080"}]},
        {"name": "Post", "position": [40, 1, -10], "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": [2, 2, 2], "color": "#ff0000"}]}]})");
    // At 2.7073 pixels a metre, 128 x 96 pixels show about 47 x 35 m, so the 200 m ground fills
    // the picture and what surrounds the post is ground, not background.
    const PictureRecipeFile file = ReadPictureRecipes(R"({"format": 1, "pictures": {"MiniMaps/Mini_Fixture":
        {"kind": "minimap", "size": [128, 96], "map": "Maps/Fixture", "scale": 2.7073, "center": [36.51, -17.35]}}})",
                                                      "maps.json");
    ASSERT_EQ(file.pictures.size(), 1u);
    const PictureRecipe& recipe = file.pictures[0];
    ScenePictureRenderer renderer(folder.Path());
    std::string why;
    const std::optional<Picture> picture = renderer.Render(recipe, &why);
    ASSERT_TRUE(picture) << why;
    // Kept before the pixel checks, so a picture that fails them is still there to look at.
    if (const char* out = std::getenv("SQUADFALL_PICTURES_OUT"))
        KeepPicture(out, "Fixture/minimap", *picture);
    ASSERT_EQ(picture->width, 128);
    ASSERT_EQ(picture->height, 96);
    // column = (x - centre x) * scale + width / 2; row = height / 2 - (z - centre z) * scale.
    const float column = (40 - 36.51f) * 2.7073f + 64, row = 48 - (-10 + 17.35f) * 2.7073f;
    // The sums give 73.4 and 28.1, so pixel 73, 28. The post's red runs from about column 70.7 to
    // 76.2 and row 25.4 to 30.8, which leaves the samples 6 pixels away clear of it.
    const int x = static_cast<int>(column), y = static_cast<int>(row);
    EXPECT_TRUE(IsRed(At(*picture, x, y))) << "the post is not at its pixel " << x << ", " << y;
    // The post is 2 m wide, about 5.4 pixels: 5 pixels off each way is ground.
    for (const auto& [dx, dy] : {std::pair{6, 0}, {-6, 0}, {0, 6}, {0, -6}})
        EXPECT_FALSE(IsRed(At(*picture, x + dx, y + dy))) << "beside the post at " << dx << ", " << dy;
    // Far from the post, so a picture that is red in more places than the post fails too.
    EXPECT_FALSE(IsRed(At(*picture, 10, 10)));
}

TEST_F(PictureOffscreen, AnIconIsTheTemplateOnATransparentBackground) {
    TemporaryFolder folder{"squadfall-pictures"};
    // A rifle-shaped fixture: a long body, a stock and a magazine.
    Write(folder.Path() / "Weapons/fixture_rifle.json",
          R"({"format": 1, "objects": [{"name": "Rifle", "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": [0.08, 0.12, 0.9], "color": "#3a3f44"}],
        "children": [
            {"name": "Stock", "position": [0, -0.05, -0.5], "components": [
                {"type": "MeshRenderer", "mesh": "box", "size": [0.06, 0.16, 0.25], "color": "#6b4a2b"}]},
            {"name": "Magazine", "position": [0, -0.15, 0.1], "components": [
                {"type": "MeshRenderer", "mesh": "box", "size": [0.05, 0.2, 0.08], "color": "#202020"}]}]}]})");
    // The recipe gives a direction to look from but no scale or centre, unlike the minimap's, so
    // the width check at the end of the test is a check of the framing.
    const PictureRecipeFile file =
        ReadPictureRecipes(R"({"format": 1, "pictures": {"DetailWeapon/fixture": {"kind": "icon",
        "size": [256, 128], "template": "Weapons/fixture_rifle", "yaw": -90, "pitch": 5}}})",
                           "icons.json");
    ASSERT_EQ(file.pictures.size(), 1u);
    ScenePictureRenderer renderer(folder.Path());
    std::string why;
    const std::optional<Picture> picture = renderer.Render(file.pictures[0], &why);
    ASSERT_TRUE(picture) << why;
    if (const char* out = std::getenv("SQUADFALL_PICTURES_OUT")) KeepPicture(out, "Fixture/rifle", *picture);
    const auto [colours, coverage] = ColoursAndCoverage(*picture);
    std::cout << "  rifle fixture icon: " << colours << " colours, " << static_cast<int>(coverage * 100)
              << "% covered\n";
    EXPECT_EQ(At(*picture, 0, 0).a, 0) << "the corner is background";
    EXPECT_EQ(At(*picture, 255, 127).a, 0);
    int opaqueInMiddleColumn = 0;
    // Each comparison adds 0 or 1. Only full opacity counts here, so blended edge pixels do not
    // help to reach the limit.
    for (int y = 0; y < 128; ++y) opaqueInMiddleColumn += At(*picture, 128, y).a == 255;
    EXPECT_GT(opaqueInMiddleColumn, 10) << "the body crosses the middle";
    // The two bounds catch opposite failures: a model that is missing or tiny, and a background
    // that was filled in.
    EXPECT_GT(coverage, 0.1);
    EXPECT_LT(coverage, 0.8);
    // Body, stock and magazine fall into separate colour keys even before shading: 334, 642 and
    // 222.
    EXPECT_GE(colours, 3u);
    // Seen from the side, the rifle is long: it spans most of the picture's width.
    int left = 256, right = -1;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (At(*picture, x, y).a < 128) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // The model is 1.075 long and 0.31 high, a wider shape than the 2:1 picture, so its length is
    // what limits the framing. The span must be at least 205 columns; a blank picture leaves -1 -
    // 256 and fails.
    EXPECT_GT(right - left, 256 * 0.8);
}

TEST_F(PictureOffscreen, EveryShippedPictureIsDrawn) {
    // Must be in place before the first Load, so that errors logged while maps and templates are
    // read are captured for the check below.
    const LogCapture log;
    // A fresh folder, so the first library has to make its pictures and cannot read back those of
    // an earlier run.
    TemporaryFolder cache{"squadfall-pictures"};
    PictureLibrary library(PictureLibrary::DefaultRecipeFolder(), PictureLibrary::DefaultResourceRoot(),
                           cache.Path());
    ScenePictureRenderer renderer(PictureLibrary::DefaultResourceRoot());
    library.SetRenderer(&renderer);
    const char* out = std::getenv("SQUADFALL_PICTURES_OUT");
    const auto began = std::chrono::steady_clock::now();
    // For each kind, the number of pictures and the seconds spent in Load.
    std::map<PictureKind, std::pair<int, double>> perKind;
    for (const std::string& name : library.Names()) {
        const auto start = std::chrono::steady_clock::now();
        const auto picture = library.Load(name);
        // Stops the test here, because the picture is dereferenced below.
        ASSERT_NE(picture, nullptr) << name;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const PictureKind kind = library.Recipe(name)->kind;
        perKind[kind].first += 1;
        perKind[kind].second += seconds;
        const auto [colours, coverage] = ColoursAndCoverage(*picture);
        if (kind == PictureKind::Icon) {
            EXPECT_GT(coverage, 0.05) << name;
            EXPECT_LT(coverage, 0.95) << name << ": an icon's background is transparent";
        }
        // A picture showing nothing but its cleared background would count a single colour.
        if (kind == PictureKind::Minimap || kind == PictureKind::View) {
            EXPECT_GE(colours, 12u) << name << " is nearly flat";
        }
        if (out) KeepPicture(out, name, *picture);
    }
    // Includes the pixel checks and any PNG writing, so it is more than the sum of the times by
    // kind, which cover Load alone.
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    for (const auto& [kind, counted] : perKind) {
        std::cout << "  pictures of kind " << static_cast<int>(kind) << ": " << counted.first << " made in "
                  << counted.second << " s\n";
    }
    std::cout << "  all " << library.Names().size() << " pictures made in " << total << " s\n";
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(library.Errors().empty()) << library.Errors().front();
    // Maps and templates load without a content error.
    for (const std::string& error : log.Errors()) ADD_FAILURE() << error;
    // A second library over the same cache makes nothing.
    PictureLibrary again(PictureLibrary::DefaultRecipeFolder(), PictureLibrary::DefaultResourceRoot(),
                         cache.Path());
    // This library could draw as well, so a count of zero made pictures shows that they came from
    // the cache and not that drawing was impossible.
    again.SetRenderer(&renderer);
    const auto reloadBegan = std::chrono::steady_clock::now();
    for (const std::string& name : again.Names()) EXPECT_NE(again.Load(name), nullptr) << name;
    std::cout << "  all pictures read back from the cache in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - reloadBegan).count()
              << " s\n";
    EXPECT_EQ(again.madeCount(), 0);
}

// The bounds of a picture's opaque pixels: left, top, right, bottom.
std::array<int, 4> OpaqueBounds(const Picture& picture) {
    // Starts inside out, so the first opaque pixel sets all four sides. A blank picture keeps
    // right at -1, and a width taken from it is negative and fails the callers' checks. Right and
    // bottom are the last opaque column and row, not one past them.
    std::array<int, 4> bounds{picture.width, picture.height, -1, -1};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (At(picture, x, y).a < 128) continue;
            bounds = {std::min(bounds[0], x), std::min(bounds[1], y), std::max(bounds[2], x),
                      std::max(bounds[3], y)};
        }
    }
    return bounds;
}

TEST_F(PictureOffscreen, TheRifleAndSkinIconsShowTheirModels) {
    TemporaryFolder cache{"squadfall-pictures"};
    PictureLibrary library(PictureLibrary::DefaultRecipeFolder(), PictureLibrary::DefaultResourceRoot(),
                           cache.Path());
    ScenePictureRenderer renderer(PictureLibrary::DefaultResourceRoot());
    library.SetRenderer(&renderer);
    const auto rifle = library.Load("Gun_Icons/Gun_1101");
    ASSERT_NE(rifle, nullptr);
    const auto [left, top, right, bottom] = OpaqueBounds(*rifle);
    std::cout << "  rifle icon: opaque from " << left << ", " << top << " to " << right << ", " << bottom
              << "\n";
    EXPECT_EQ(At(*rifle, 0, 0).a, 0);
    EXPECT_GT(right - left, rifle->width * 0.8) << "framed to the rifle's length";
    EXPECT_GT(right - left, 2 * (bottom - top)) << "seen from the side, a rifle is long and low";
    EXPECT_GE(ColoursAndCoverage(*rifle).first, 4u);

    // The avatar frames the head and shoulders: the bottom middle is the body, the top corners background.
    const auto skin = library.Load("Char_Icons/Char_Icon_3101");
    ASSERT_NE(skin, nullptr);
    // The samples sit just inside the edges and mirror each other: columns 2 and width - 3 are
    // both two pixels in from their side.
    EXPECT_EQ(At(*skin, 2, 2).a, 0);
    EXPECT_EQ(At(*skin, skin->width - 3, 2).a, 0);
    EXPECT_EQ(At(*skin, skin->width / 2, skin->height - 3).a, 255);
    const auto [colours, coverage] = ColoursAndCoverage(*skin);
    EXPECT_GE(colours, 6u);
    EXPECT_GT(coverage, 0.3);
    EXPECT_LT(coverage, 0.9);
}

TEST_F(PictureOffscreen, SpritesAreDrawnTintedAndCutByTheirFill) {
    TemporaryFolder cache{"squadfall-pictures"};
    // No scene renderer is set here, unlike in the tests above: the coin has to load without one.
    PictureLibrary library(PictureLibrary::DefaultRecipeFolder(), PictureLibrary::DefaultResourceRoot(),
                           cache.Path());
    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    ui->SetPictures(&library);
    constexpr Vector2 kSize{1280, 720};
    Engine engine;
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>()->SetScreenSize(kSize);
    // With both anchors at the canvas's lower left corner, the position is an offset from that
    // corner. The first coin, centred on 60, 100 and 100 wide, covers x 10 to 110 and y 50 to 150.
    const auto addImage = [&](const char* name, Vector2 centre, const char* sprite) {
        GameObject& object = engine.CreateGameObject(name);
        object.transform().SetParent(&canvasObject.transform(), false);
        auto* rect = object.AddComponent<RectTransform>();
        rect->SetAnchors({0, 0});
        rect->SetAnchoredPosition(centre);
        rect->SetSizeDelta({100, 100});
        Image* image = object.AddComponent<Image>();
        image->sprite = sprite;
        return image;
    };
    addImage("imgCoin", {60, 100}, "HUD/coin");
    Image* half = addImage("imgHalfCoin", {180, 100}, "HUD/coin");
    half->SetFillAmount(0.5f);
    Image* unknown = addImage("imgUnknown", {300, 100}, "NoSuch/sprite");
    unknown->color = {0, 0, 1, 1};
    engine.StepFrame(0.02f);

    // The target has the canvas's size, so one canvas unit is one pixel and the sample points can
    // be worked out from the positions above.
    OffscreenTarget target(static_cast<int>(kSize.x), static_cast<int>(kSize.y));
    ASSERT_TRUE(target.isComplete());
    target.Bind();
    // The checks of the coin's corner and of the cut half rely on black where nothing is drawn.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui->Begin(kSize);
    ui->DrawCanvases(engine);
    const RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    const Picture frame = PictureOf(image);
    // Canvas y runs up, the frame's rows down: canvas y 100 is row 620 of 720.
    const Rgba coin = At(frame, 90, 620);  // between the star and the rim
    EXPECT_GT(coin.r, 180) << "the coin's gold";
    EXPECT_GT(coin.g, 120);
    EXPECT_LT(coin.b, 140);
    // Inside the image's square but outside the disc: 48 pixels across and 48 down from the centre
    // is about 68 away, and the coin's radius is at most 50.
    EXPECT_EQ(At(frame, 12, 668).r, 0) << "the coin's transparent corner shows what lies below";
    // This image covers columns 130 to 230 and is cut at 180, so 150 lies in the kept left half
    // and 215 in the removed right half.
    EXPECT_GT(At(frame, 150, 620).r, 150) << "the filled half of the half coin";
    EXPECT_LT(At(frame, 215, 620).r, 20) << "the cut half";
    const Rgba flat = At(frame, 300, 620);
    EXPECT_GT(flat.b, 200) << "an unknown sprite keeps the flat colour";
    EXPECT_LT(flat.r, 20);
}

TEST(PictureDisplay, PicturesDrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    // The filter leaves out this test's own suite, so the run it starts does not start another.
    const OffscreenSuiteRun run = RunOffscreenSuiteUnderXvfb(
        {.filter = "PictureOffscreen.*", .displaySpread = 13, .screen = "640x480x24"});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    // The number must equal the count of PictureOffscreen tests and change with it. Skipped tests
    // are not counted as passed, so a run that skipped its drawing fails here even with exit
    // status 0.
    EXPECT_NE(report.find("[  PASSED  ] 5 tests"), std::string::npos) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        // Passes on the timing and icon lines, which would otherwise stay in the captured report
        // when the run succeeds.
        if (line.find("made in") != std::string::npos || line.find("icon") != std::string::npos ||
            line.find("cache in") != std::string::npos)
            std::cout << line << "\n";
    }
}

}  // namespace
}  // namespace sf::test
