// The kill coin: it reaches the counter from any start and start velocity,
// reports its arrival on exactly one frame, and a zero frame time moves nothing.
#include <gtest/gtest.h>

#include "match/FlyingCoin.h"

namespace sf {
namespace {

TEST(FlyingCoinTest, EveryCoinArrivesOnceWhateverItsStart) {
    const Vector2 end{622, 730};
    const Vector2 starts[] = {{667, 375}, {0, 0}, {1334, 0}, {620, 700}, {-300, 900}};
    const Vector2 velocities[] = {{-500, -800}, {500, -500}, {0, -650}};
    for (const Vector2 start : starts) {
        for (const Vector2 velocity : velocities) {
            FlyingCoin coin(start, end, velocity);
            int arrivals = 0;
            int frames = 0;
            for (; frames < 600 && !coin.HasArrived(); ++frames) arrivals += coin.Step(1.0f / 60) ? 1 : 0;
            for (int more = 0; more < 10; ++more) arrivals += coin.Step(1.0f / 60) ? 1 : 0;
            EXPECT_EQ(arrivals, 1) << start.x << "," << start.y;
            EXPECT_LT(frames, 300) << "a coin takes less than 5 s";
            EXPECT_LT((coin.position() - end).Magnitude(), 120.0f);
        }
    }
}

TEST(FlyingCoinTest, AStalledFrameMovesNothing) {
    FlyingCoin coin({0, 0}, {500, 500}, {100, 0});
    EXPECT_FALSE(coin.Step(0));
    EXPECT_EQ(coin.position(), (Vector2{0, 0}));
    EXPECT_FALSE(coin.Step(-1));
    EXPECT_EQ(coin.position(), (Vector2{0, 0}));
}

}  // namespace
}  // namespace sf
