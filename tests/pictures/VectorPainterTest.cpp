// The vector painter's shapes, strokes, gradients and erasing, on small canvases
// read back at chosen pixels.
#include <gtest/gtest.h>

#include "platform/pictures/PictureRecipeReader.h"
#include "platform/pictures/VectorPainter.h"

namespace sf::test {
namespace {

// A pixel and the channel values expected there. Transparent pixels are given -1 for their colour,
// since only their alpha matters.
struct Probe {
    int x, y;
    int r, g, b, a;  // -1: any
};

TEST(VectorPainter, ShapesLandWhereTheRecipeSays) {
    // Probes sit clear of soft edges where they can. With a corner radius of 8, the centre of
    // pixel 0, 0 is about 10.6 from the corner's centre at 8, 8, so it stays empty, while 16, 0
    // lies on the straight edge and is filled.
    const struct {
        const char* shapes;
        std::vector<Probe> probes;
    } cases[] = {
        {R"([{"shape": "circle", "center": [16, 16], "radius": 10, "color": "#ff0000"}])",
         {{16, 16, 255, 0, 0, 255}, {1, 1, -1, -1, -1, 0}, {16, 4, -1, -1, -1, 0}}},
        {R"([{"shape": "circle", "center": [16, 16], "radius": 10, "stroke": 3, "color": "#ffffff"}])",
         {{16, 16, -1, -1, -1, 0}, {26, 16, 255, 255, 255, 255}}},
        {R"([{"shape": "rect", "min": [0, 0], "max": [32, 32], "color": "#00ff00"},
             {"shape": "circle", "center": [16, 16], "radius": 6, "erase": true}])",
         {{16, 16, -1, -1, -1, 0}, {2, 2, 0, 255, 0, 255}}},
        {R"([{"shape": "rect", "min": [0, 0], "max": [32, 32], "corner": 8, "color": "#0000ff"}])",
         {{0, 0, -1, -1, -1, 0}, {16, 0, 0, 0, 255, 255}, {16, 16, 0, 0, 255, 255}}},
        {R"([{"shape": "rect", "min": [0, 0], "max": [32, 32],
              "gradient": {"from": [0, 0], "to": [32, 0], "colors": ["#ff0000", "#0000ff"]}}])",
         {{0, 10, 251, 0, 4, 255}, {31, 10, 4, 0, 251, 255}}},
        {R"([{"shape": "polygon", "points": [[0, 0], [32, 0], [0, 32]], "color": "#ffffff"}])",
         {{4, 4, 255, 255, 255, 255}, {28, 28, -1, -1, -1, 0}}},
        {R"([{"shape": "line", "points": [[0, 16], [32, 16]], "stroke": 4, "color": "#ffffff80"}])",
         {{16, 16, 255, 255, 255, 128}, {16, 4, -1, -1, -1, 0}}},
        {R"([{"shape": "rect", "min": [0, 0], "max": [32, 32], "color": "#ff0000"},
             {"shape": "rect", "min": [0, 0], "max": [32, 32], "color": "#0000ff80"}])",
         {{16, 16, 127, 0, 128, 255}}},
    };
    for (const auto& row : cases) {
        // Each row goes through the recipe reader as a complete one-picture file, so a row fails
        // on a parsing error as well as on a painting error.
        const std::string text =
            std::string(R"({"format": 1, "pictures": {"P": {"kind": "vector", "size": [32, 32],
            "shapes": )") +
            row.shapes + "}}}";
        const PictureRecipeFile file = ReadPictureRecipes(text, "test.json");
        // Guards the index below, and shows the reader's first error if it gave one.
        ASSERT_EQ(file.pictures.size(), 1u) << (file.errors.empty() ? text : file.errors[0]);
        const Picture picture = PaintVectorPicture(file.pictures[0]);
        ASSERT_TRUE(picture.isValid());
        for (const Probe& probe : row.probes) {
            // Rows run one after another with four bytes a pixel: probe 2, 2 starts at byte (2 *
            // 32 + 2) * 4 = 264.
            const std::uint8_t* at = &picture.pixels[(static_cast<std::size_t>(probe.y) * 32 + probe.x) * 4];
            const int expected[4] = {probe.r, probe.g, probe.b, probe.a};
            for (int c = 0; c < 4; ++c) {
                if (expected[c] >= 0) {
                    // The tolerance absorbs rounding. Gradient pixel 0 is sampled at its centre,
                    // 0.5 / 32 of the way along, which gives red 251 and blue 4. Alpha 0x80 over
                    // red leaves 127 red and 128 blue.
                    EXPECT_NEAR(at[c], expected[c], 3)
                        << row.shapes << " at " << probe.x << ", " << probe.y << " channel " << c;
                }
            }
        }
    }
}

TEST(VectorPainter, AVignetteDarkensTheCornersAndKeepsTheMiddle) {
    // Every byte starts at 200, alpha too, so one value serves as the reference for all three
    // checks.
    Picture picture{64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 200)};
    ApplyVignette(picture, 0.8f);
    EXPECT_EQ(picture.pixels[(16 * 64 + 32) * 4], 200);
    // Darkening by the full 0.8 would leave 40 of 200, and the limit of 60 allows for a somewhat
    // weaker corner.
    EXPECT_LT(picture.pixels[0], 60);
    EXPECT_EQ(picture.pixels[3], 200) << "alpha is left alone";
}

}  // namespace
}  // namespace sf::test
