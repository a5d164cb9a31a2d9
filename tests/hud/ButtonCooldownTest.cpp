// The grenade and restore-HP cooldowns on a manual clock: 0.2 s ticks, the fill
// and its background, the button back at the end, and no lock without a cooldown.
#include <gtest/gtest.h>

#include "match/ButtonCooldown.h"

namespace sf {
namespace {

TEST(ButtonCooldownTest, FillsInTicksOfAFifthOfASecond) {
    ButtonCooldown cooldown;
    cooldown.SetCooldownTime(1.0f);
    cooldown.Start();
    EXPECT_FALSE(cooldown.IsReady());
    EXPECT_FLOAT_EQ(cooldown.Fill(), 0);
    EXPECT_FLOAT_EQ(cooldown.BackgroundFill(), 1);
    struct Step {
        float seconds, fill;
        bool isReady;
    };
    const Step steps[] = {{0.1f, 0, false}, {0.1f, 0.2f, false}, {0.2f, 0.4f, false},
                          {0.39f, 0.6f, false}, {0.01f, 0.8f, false}, {0.2f, 1, true}};
    for (const Step& step : steps) {
        cooldown.Update(step.seconds);
        EXPECT_NEAR(cooldown.Fill(), step.fill, 1e-4);
        EXPECT_EQ(cooldown.IsReady(), step.isReady);
    }
    EXPECT_FLOAT_EQ(cooldown.BackgroundFill(), 0);
    EXPECT_FALSE(cooldown.Update(1.0f)) << "a finished cooldown stays put";
}

TEST(ButtonCooldownTest, NoCooldownNeverLocksAndAStopHolds) {
    ButtonCooldown none;
    none.Start();
    EXPECT_TRUE(none.IsReady());
    ButtonCooldown stopped;
    stopped.SetCooldownTime(2);
    stopped.Start();
    stopped.Update(0.4f);
    stopped.Stop();
    EXPECT_FALSE(stopped.Update(5));
    EXPECT_NEAR(stopped.Fill(), 0.2f, 1e-4);
    // A long stalled frame catches up tick by tick to the end.
    ButtonCooldown late;
    late.SetCooldownTime(1);
    late.Start();
    EXPECT_TRUE(late.Update(3));
    EXPECT_TRUE(late.IsReady());
}

}  // namespace
}  // namespace sf
