// A team battle between devices of one room in one process: teams, spawns and
// the bodies each device builds, the clock, deaths and respawns with new ids,
// hits and kills across devices, and the end of the match.
#include <gtest/gtest.h>

#include "MatchDevices.h"
#include "combat/FPSPlayerController.h"
#include "combat/TPSPlayerController.h"

namespace sf::test {
namespace {

class MatchFlowTest : public ::testing::Test {
protected:
    MatchDevices match;
};

TEST_F(MatchFlowTest, TwoPlayersStartAndEachSeesTheOtherOnce) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.Run(0.2f);
    a.Activate();
    a.controller->OnClickStartBattle();
    b.Activate();
    b.controller->OnClickStartBattle();
    match.Run(0.5f);
    EXPECT_NE(a.controller->teamId, b.controller->teamId) << "the second player fills the empty team";
    ASSERT_NE(a.controller->LocalPlayer(), nullptr);
    ASSERT_NE(b.controller->LocalPlayer(), nullptr);
    EXPECT_EQ(a.controller->RemoteBodyIds(), std::vector<std::int32_t>{b.controller->playerId});
    EXPECT_EQ(b.controller->RemoteBodyIds(), std::vector<std::int32_t>{a.controller->playerId});
}

}  // namespace
}  // namespace sf::test
