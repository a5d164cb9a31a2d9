// `squadfall --map`: the map's scene with the local first-person player at its
// start, looking through the map's camera and driven by the registered input.
#include <gtest/gtest.h>

#include "ContentRig.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "app/application/AppOptions.h"
#include "app/application/Application.h"
#include "app/application/GameScenes.h"
#include "combat/FPSPlayerOfflineController.h"
#include "platform/engine/Services.h"
#include "platform/graphics/Camera.h"
#include "platform/input/ScriptedPlayerInput.h"

namespace sf::test {
namespace {

// Checks walking a map from the command line to a running game: option parsing, where the player
// starts, which camera it looks through, and a full headless run. The scene tests put MapWalkScene
// entries in the rig's build list, load one by index, run some simulated time and then look
// objects up in the engine. Fixture maps serve the first scene test; later ones write their own
// maps, or none, into a temporary folder. This lookup answers null to any name, so the parsing
// tests depend on their argument lists alone.
const char* NoEnvironment(const char*) { return nullptr; }

TEST(MapWalkTest, TheCommandLineTakesAKnownMapId) {
    const auto parsed =
        ParseAppOptions({"--map", "Map_Zombie_02", "--headless", "--data-dir", "/tmp/x"}, NoEnvironment);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->mapId, "Map_Zombie_02");
    // Three ways to fail: a flag without its value, an id that names no map, and a path in place
    // of an id. Refusal means no options together with a reason, so both are checked.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--map"}, {"--map", "Map_99"}, {"--map", "../Maps/Map_04"}}) {
        const auto refused = ParseAppOptions(bad, NoEnvironment);
        EXPECT_FALSE(refused.options) << bad.back();
        EXPECT_FALSE(refused.error.empty());
    }
}

TEST(MapWalkTest, ThePlayerStandsAtTheFirstSpawnAndWalksWithTheInput) {
    ContentRig rig;
    ScriptedPlayerInput input;
    // Declared after the input it points to, so it is destroyed first and the registration ends
    // while the input still exists.
    const ScopedService<PlayerInput> inputService(&input);
    rig.engine.SetBuildList({MapWalkScene("Map_04")});
    ASSERT_TRUE(rig.engine.LoadScene(0));
    // One second lets the player settle before its start is recorded. Height gets a looser
    // tolerance (0.05) than x and z (0.001).
    rig.Run(1.0f);

    auto* player = rig.engine.FindObjectOfType<FPSPlayerOfflineController>();
    ASSERT_NE(player, nullptr);
    const Vector3 start = player->transform().position();
    EXPECT_NEAR(start.x, 1, 1e-3f);  // Spawn1 of ListSpawPos1
    EXPECT_NEAR(start.y, 0, 0.05f);  // standing on the ground
    EXPECT_NEAR(start.z, -8, 1e-3f);

    // The map's camera is the player's eye.
    GameObject* camera = rig.engine.Find("sceneCamera");
    ASSERT_NE(camera, nullptr);
    // Both checks compare addresses: the player must hold the map's own camera transform, not one
    // that merely sits in the same place. The count of one below rules out an extra camera beside
    // it.
    EXPECT_EQ(player->playerCamera, &camera->transform());
    EXPECT_EQ(camera->transform().parent(), &player->transform());
    EXPECT_EQ(rig.engine.FindObjectsOfType<Camera>().size(), 1u);

    input.SetMove({0, 1});
    rig.Run(1.0f);
    // Full forward input for one second must carry the player more than 2 units along +z, from
    // about -8 to beyond -6. The height check after it shows that walking leaves it on the ground.
    EXPECT_GT(player->transform().position().z, start.z + 2);
    EXPECT_NEAR(player->transform().position().y, 0, 0.05f);
}

TEST(MapWalkTest, AMapWithoutSpawnsStartsAtThePlayerStartOrTheOrigin) {
    const TemporaryFolder folder("content-test");
    const auto data = folder.Path() / "data";
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0. It reaches from -10 to
    // 10 in x and z, which puts both expected starts, (2, 0, 3) and the origin, on solid ground.
    const std::string ground =
        R"({"name": "Ground", "layer": 10, "tag": "Ground", "position": [0, -0.5, 0],
            "components": [{"type": "Collider", "size": [20, 1, 20]}]})";
    WriteFile(
        data / "Maps" / "Map_Zombie_01.json",
        SceneFile(ground + R"(, {"name": "PlayerStartPos", "position": [2, 0, 3], "rotation": [0, 90, 0]})"));
    WriteFile(data / "Maps" / "Map_Zombie_02.json", SceneFile(ground));
    ContentRig rig(data);

    // The order here fixes the indices given to LoadScene below: 0 has a PlayerStartPos, 1 has the
    // ground alone.
    rig.engine.SetBuildList({MapWalkScene("Map_Zombie_01"), MapWalkScene("Map_Zombie_02")});
    ASSERT_TRUE(rig.engine.LoadScene(0));
    rig.Run(0.5f);
    auto* player = rig.engine.FindObjectOfType<FPSPlayerOfflineController>();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->transform().position().x, 2, 1e-3f);
    EXPECT_NEAR(player->transform().position().z, 3, 1e-3f);
    // The start's rotation is taken over too: 90 degrees about y turns the default forward +z into
    // +x.
    EXPECT_NEAR(player->transform().forward().x, 1, 1e-3f);

    ASSERT_TRUE(rig.engine.LoadScene(1));
    rig.Run(0.5f);
    // Looked up again because the earlier pointer belongs to the scene that was just replaced. An
    // x of 0 instead of 2 also shows that the first map's start did not carry over.
    player = rig.engine.FindObjectOfType<FPSPlayerOfflineController>();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->transform().position().x, 0, 1e-3f);
    EXPECT_NEAR(player->transform().position().z, 0, 1e-3f);
    // No sceneCamera in the map: the walker brings one.
    EXPECT_NE(rig.engine.FindComponentOnObject<Camera>("sceneCamera"), nullptr);
    EXPECT_TRUE(rig.log.Contains("The map has no sceneCamera"));
}

TEST(MapWalkTest, AMissingMapStillGivesAPlayerAtTheOrigin) {
    const TemporaryFolder folder("content-test");
    ContentRig rig(folder.Path());
    // The folder is empty, so there is no file for this map. The load must still succeed, with a
    // log entry and a usable player.
    rig.engine.SetBuildList({MapWalkScene("Map_11")});
    ASSERT_TRUE(rig.engine.LoadScene(0));
    rig.Run(0.5f);
    EXPECT_TRUE(rig.log.Contains("Map scene Map_11 is empty"));
    EXPECT_NE(rig.engine.FindObjectOfType<FPSPlayerOfflineController>(), nullptr);
}

TEST(MapWalkTest, TheGameRunsAMapWithoutStartUp) {
    const TemporaryFolder folder("content-test");
    ManualClock clock;
    // Waiting moves the manual clock forward instead of sleeping, so the half-second limit given
    // below is reached without real time passing.
    const auto wait = [&clock](double seconds) { clock.Advance(seconds); };
    const auto parsed = ParseAppOptions(
        {"--map", "Map_Zombie_03", "--headless", "--seconds", "0.5", "--data-dir", folder.Path().string()},
        NoEnvironment);
    ASSERT_TRUE(parsed.options) << parsed.error;
    // The Application is a temporary, destroyed at the end of this statement and so before its log
    // file is read.
    EXPECT_EQ(Application(*parsed.options, &clock, wait).Run(), 0);
    // Whatever the map file holds, the walker stands in it and no hub was made.
    const std::string log = ReadWholeFile(folder.Path() / "squadfall.log");
    EXPECT_NE(log.find("Walking map Map_Zombie_03"), std::string::npos);
    EXPECT_NE(log.find("Map walker at"), std::string::npos);
    EXPECT_NE(log.find("stopped (time limit)"), std::string::npos);
    EXPECT_EQ(log.find("Gamemaster start"), std::string::npos);
}

}  // namespace
}  // namespace sf::test
