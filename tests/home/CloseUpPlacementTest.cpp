// The close-up's anchor lands where the camera sees the window's centre, for screens
// of any shape; an empty canvas or window leaves it where it is.
#include <gtest/gtest.h>

#include <tuple>

#include "home/CloseUpPlacement.h"

namespace sf::test {
namespace {

TEST(CloseUpPlacementTest, TheAnchorProjectsOntoTheWindowsCentre) {
    // A 90 degree lens: at distance 2 the view is 4 units high.
    struct Case {
        UiRect window;
        Vector2 canvas;
        Vector3 expected;
    };
    const Case cases[] = {
        {{{90, 40}, {110, 60}}, {200, 100}, {0, 0, 2}},     // the middle of the screen
        {{{140, 70}, {160, 80}}, {200, 100}, {2, 1, 2}},    // halfway to the top right corner, 2:1
        {{{280, 70}, {320, 80}}, {400, 100}, {4, 1, 2}},    // the same window spot on a 4:1 screen
        {{{0, 0}, {20, 20}}, {200, 100}, {-3.6f, -1.6f, 2}}};
    for (const Case& c : cases) {
        const auto position = CloseUpPosition(c.window, c.canvas, 90, 2);
        ASSERT_TRUE(position.has_value());
        EXPECT_NEAR(position->x, c.expected.x, 1e-4f);
        EXPECT_NEAR(position->y, c.expected.y, 1e-4f);
        EXPECT_NEAR(position->z, c.expected.z, 1e-4f);
    }
    EXPECT_FALSE(CloseUpPosition({{0, 0}, {20, 20}}, {0, 100}, 90, 2)) << "no canvas";
    EXPECT_FALSE(CloseUpPosition({{5, 5}, {5, 30}}, {200, 100}, 90, 2)) << "a window of no width";
}

}  // namespace
}  // namespace sf::test
