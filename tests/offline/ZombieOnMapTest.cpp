// Zombies on a real zombie map: the baked navigation of "Map_Zombie_01" gives
// them paths that their walk clips follow to the player, and they stay on the mesh.
#include <gtest/gtest.h>

#include "OfflineFixture.h"
#include "OfflineMap.h"
#include "offline/MissionInfo.h"
#include "offline/OfflineRandom.h"
#include "platform/navigation/Navigation.h"

namespace sf::test {
namespace {

// Walks up to four zombies from the spawn points of mission 101 to a motionless player. The map
// comes first, because loading it registers the Navigation service that the paths depend on. Each
// zombie then gets its position, strength and target before frames run, and the result is judged
// after ninety simulated seconds.
TEST(ZombieOnMapTest, ZombiesFromTheMissionSpawnsReachThePlayer) {
    OfflineRandom::Shared().Seed(3);
    Engine engine;
    OfflineMap map(engine, "Map_Zombie_01");
    ASSERT_TRUE(Services::Has<Navigation>());
    Navigation& navigation = *Services::Get<Navigation>();
    const auto mission = LoadMissionInfo(engine.resources(), 101, true);
    ASSERT_TRUE(mission.has_value());
    const Vector3 start = *ParseMissionVector(mission->PlayerStartPos);
    GameObject& player = engine.CreateGameObject("Player");
    player.transform().SetPosition(start);

    std::vector<ZombieController*> zombies;
    const auto spawns = ParseSpawnPoints(mission->ListSpawPos);
    for (std::size_t i = 0; i < 4 && i < spawns.size(); ++i) {
        GameObject* object = BuildZombie(engine);
        object->transform().SetPosition(spawns[i]);
        auto* zombie = object->GetComponent<ZombieController>();
        zombie->SetParams(100, 10);
        zombie->SetPlayerTransform(&player.transform());
        zombies.push_back(zombie);
    }
    engine.RunFor(90, kFrame);
    for (ZombieController* zombie : zombies) {
        const Vector3 at = zombie->transform().position();
        // An attack begins within 1 and is still held at 1.2, so 2.0 leaves some slack. The state
        // check below is the stricter one.
        EXPECT_LT(Distance(at, start), 2.0f) << "stopped at " << at.x << "," << at.z;
        // Root motion moves the body, so the final position is sampled to see that it has not
        // drifted more than 0.3 off the mesh.
        EXPECT_TRUE(navigation.SamplePosition(at, 0.3f).has_value());
        EXPECT_EQ(zombie->state, ZombieController::kStateAttacking);
    }
}

}  // namespace
}  // namespace sf::test
