#include <gtest/gtest.h>

#include "platform/navigation/InProcessNavigation.h"

namespace sf {
namespace {

// Two joined floors (an L) and a separate raised deck.
InProcessNavigation MakeNavigation() {
    InProcessNavigation navigation;
    navigation.AddRectangle({0, 0, 10, 4, 0});
    navigation.AddRectangle({6, 4, 10, 14, 0.2f});
    navigation.AddRectangle({20, 0, 24, 4, 3});
    return navigation;
}

TEST(InProcessNavigationTest, PathsAreStraightCompletePartialOrInvalid) {
    InProcessNavigation navigation = MakeNavigation();
    NavMeshPath path;

    ASSERT_TRUE(navigation.CalculatePath({1, 0, 1}, {8, 0.2f, 12}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners.size(), 2u);
    EXPECT_EQ(path.corners[1], (Vector3{8, 0.2f, 12}));

    // The deck is not joined: the path ends at the nearest point of the L.
    ASSERT_TRUE(navigation.CalculatePath({1, 0, 1}, {22, 3, 2}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_EQ(path.corners.back(), (Vector3{10, 0, 2}));

    EXPECT_FALSE(navigation.CalculatePath({1, 0, 1}, {40, 0, 40}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(navigation.CalculatePath({1, 5, 1}, {2, 0, 2}, path));  // too high above the floor
    EXPECT_EQ(navigation.pathQueryCount(), 4);
}

TEST(InProcessNavigationTest, SamplePositionAndRaycast) {
    InProcessNavigation navigation = MakeNavigation();
    const auto near = navigation.SamplePosition({-1, 0, 2}, 2);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->position, (Vector3{0, 0, 2}));
    EXPECT_FLOAT_EQ(near->distance, 1);
    EXPECT_FALSE(navigation.SamplePosition({-5, 0, 2}, 2));

    const auto edge = navigation.Raycast({1, 0, 2}, {15, 0, 2});
    ASSERT_TRUE(edge);
    EXPECT_TRUE(edge->hit);
    EXPECT_NEAR(edge->position.x, 10, 0.06f);
    const auto inside = navigation.Raycast({1, 0, 2}, {8, 0, 10});
    ASSERT_TRUE(inside);
    EXPECT_TRUE(inside->hit);  // the straight line leaves the L at its inner corner
    const auto clear = navigation.Raycast({7, 0, 2}, {8, 0, 12});
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->hit);
    EXPECT_NEAR(clear->position.z, 12, 1e-4f);
}

}  // namespace
}  // namespace sf
