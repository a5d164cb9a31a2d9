// Bots against bots in one process: two devices of a deathmatch, four of a team battle, on the code-built
// match scene (tests/match's MatchDevices) with real firearms, each driven only by
// its BotBrain on the manual clock. They must find each other, shoot, kill,
// respawn under new view ids and agree on every player's kills and deaths.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "MatchDevices.h"
#include "combat/FPSPlayerController.h"
#include "combat/FirearmBehaviour.h"
#include "combat/TPSPlayerController.h"
#include "match/bots/BotBrain.h"

namespace sf::test {
namespace {

// The fixture's rifle and shotgun fire for real here.
void RegisterFirearms(Engine& engine) {
    for (const auto& [id, type] :
         {std::pair{1101, WeaponBehaviour::kRifle}, {1201, WeaponBehaviour::kShortGun}}) {
        engine.templates().Register("Weapons/weapon_" + std::to_string(id), [id, type](Engine& e) {
            GameObject& weapon = e.CreateGameObject("Weapon" + std::to_string(id));
            weapon.AddComponent<GunController>(id, type);
            return &weapon;
        });
    }
}

std::map<std::string, std::pair<int, int>> ScoresSeenBy(const MatchDevice& device) {
    std::map<std::string, std::pair<int, int>> scores;
    if (const RoomInfo* room = device.room.CurrentRoom()) {
        for (const RoomPlayer* player : room->ActivePlayers())
            scores[player->Property(kPlayerPropertyUserId).AsText()] = {
                player->Property(kPlayerPropertyKills).AsInt(),
                player->Property(kPlayerPropertyDeaths).AsInt()};
    }
    return scores;
}

struct Fight {
    std::int32_t battleMode;
    int bots;
};

class BotFightTest : public ::testing::TestWithParam<Fight> {};

TEST_P(BotFightTest, BotsHuntShootRespawnAndAgreeOnTheScore) {
    const Fight fight = GetParam();
    MatchDevices devices(fight.battleMode);
    std::vector<MatchDevice*> players;
    for (int i = 0; i < fight.bots; ++i) {
        MatchDevice& device = devices.Join();
        device.Activate();
        RegisterFirearms(device.engine);
        device.LoadMatchScene();
        GameObject& bot = device.engine.CreateGameObject("Bot");
        bot.AddComponent<BotBrain>(
            BotSettings{.battleMode = fight.battleMode, .seed = 11u + static_cast<std::uint32_t>(i)});
        device.engine.DontDestroyOnLoad(bot);
        players.push_back(&device);
    }
    std::map<MatchDevice*, std::set<std::int32_t>> lives;
    for (int frame = 0; frame < 90 * 50; ++frame) {
        devices.Step();
        for (MatchDevice* device : players) {
            if (const FPSPlayerController* body = device->controller->LocalPlayer())
                lives[device].insert(body->PlayerId());
        }
    }
    devices.Run(1.0f);  // the last property changes reach everyone

    int kills = 0;
    int deaths = 0;
    for (MatchDevice* device : players) {
        kills += device->controller->numberEnemyKilled;
        deaths += device->controller->numberDeath;
        // A life per death, each under its own view id (the last death may still be counting down).
        EXPECT_GE(static_cast<int>(lives[device].size()), device->controller->numberDeath);
        EXPECT_LE(static_cast<int>(lives[device].size()), device->controller->numberDeath + 1);
    }
    EXPECT_GT(kills, 0) << "the bots never killed each other";
    // Every death credits exactly one killer, the one the victim's device names.
    EXPECT_EQ(kills, deaths);
    for (MatchDevice* device : players) {
        EXPECT_EQ(ScoresSeenBy(*device), ScoresSeenBy(*players[0])) << device->name;
        // No body outlives its life: at most one living body per other player.
        int living = 0;
        for (const TPSPlayerController* body : device->engine.FindObjectsOfType<TPSPlayerController>())
            living += body->State() != BasePlayerController::kStateDead;
        EXPECT_LE(living, fight.bots - 1) << device->name;
    }
    EXPECT_EQ(ScoresSeenBy(*players[0]).size(), static_cast<std::size_t>(fight.bots));
    // The bots mark themselves.
    for (MatchDevice* device : players) {
        for (const RoomPlayer* player : device->room.CurrentRoom()->ActivePlayers())
            EXPECT_EQ(player->Property(BotBrain::kBotProperty).AsInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BotFightTest,
                         ::testing::Values(Fight{kBattleModeDeathmatch, 2}, Fight{kBattleModeTeam, 4}),
                         [](const auto& info) {
                             return info.param.battleMode == kBattleModeTeam ? std::string("TeamBattle")
                                                                             : std::string("Deathmatch");
                         });

}  // namespace
}  // namespace sf::test
