// The coin sprites: each steers from its start velocity toward its end, homes
// straight in within 100 units, and lands once its y passes the end's; only
// MoveCoin reports its value, once; all three are made from object files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TemporaryFolder.h"
#include "effects/EffectsComponentTypes.h"
#include "effects/MoveCoin.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf::test {
namespace {

// Advance is stepped by hand with this time, so the 600 frames of the first test give a sprite ten
// seconds to land.
constexpr float kFrame = 1.0f / 60.0f;

TEST(CoinSpriteTest, EachKindFliesTheSameWayAndOnlyMoveCoinReportsItsValueOnce) {
    Engine engine;
    int reported = 0;
    int reports = 0;
    std::vector<CoinSprite*> sprites;
    auto* counted = engine.CreateGameObject("MoveCoin").AddComponent<MoveCoin>();
    // The sum and the count are kept apart: a second report would show as 20 in one and 2 in the
    // other, and a repeat with value 0 would still show in the count.
    counted->onArrived = [&](std::int32_t value) {
        reported += value;
        ++reports;
    };
    sprites.push_back(counted);
    sprites.push_back(engine.CreateGameObject("MoveCoinEff").AddComponent<MoveCoinEff>());
    sprites.push_back(engine.CreateGameObject("MoveFs").AddComponent<MoveFs>());
    // The path runs from (600, 300) to (1000, 700), about 566 units, so each sprite starts well
    // outside the homing distance and has to steer first.
    for (CoinSprite* sprite : sprites) sprite->StartMove(600, 300, 1000, 700, 10, 800, -1200, 2, 7);
    // The same seed gives the same start speed, so the three move in step.
    std::vector<int> landedOn(sprites.size(), -1);
    for (int frame = 0; frame < 600; ++frame) {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            // A landed sprite is not advanced again here, so its entry keeps the first frame on
            // which Advance returned true; -1 means still flying.
            if (landedOn[i] < 0 && sprites[i]->Advance(kFrame)) landedOn[i] = frame;
        }
    }
    // Three sprites that never land would all hold -1 and pass the equality checks, so this one
    // has to stop the test.
    ASSERT_GE(landedOn[0], 0) << "never landed";
    EXPECT_EQ(landedOn[1], landedOn[0]);
    EXPECT_EQ(landedOn[2], landedOn[0]);
    EXPECT_TRUE(sprites[0]->moveAhead);
    EXPECT_GT(sprites[0]->position.y, 700);
    // This extra step comes before the report counts are checked, so they also cover a call made
    // after landing.
    EXPECT_TRUE(sprites[0]->Advance(kFrame)) << "a landed sprite stays landed";
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reported, 10);
}

TEST(CoinSpriteTest, ASpriteWithinTheHomingDistanceHeadsStraightInOnItsFirstFrame) {
    Engine engine;
    auto* sprite = engine.CreateGameObject("MoveCoinEff").AddComponent<MoveCoinEff>();
    // The end is about 60 units away, inside the 100 of homing. It lies to the right while the
    // velocity arguments are negative, so a positive velocity_x cannot be left over from the
    // start.
    sprite->StartMove(0, 0, 60, 0.5f, 1, -900, -900, 3, 1);
    sprite->Advance(kFrame);
    EXPECT_TRUE(sprite->moveAhead);
    EXPECT_GT(sprite->velocity_x, 0) << "the start velocity is dropped at once";
    // The ratio compares direction alone, about 0.0083 here, whatever speed the sprite homes in
    // with.
    EXPECT_NEAR(sprite->velocity_y / sprite->velocity_x, 0.5f / 60, 1e-3f);
}

TEST(CoinSpriteTest, ObjectFilesMakeTheThreeSpritesWithTheirFields) {
    const TemporaryFolder folder;
    std::filesystem::create_directories(folder.Path() / "UI");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the loader opens it.
    std::ofstream(folder.Path() / "UI" / "Coins.json") << R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "MoveCoin", "speed": 900, "coin": 5}]},
        {"name": "B", "components": [{"type": "MoveCoinEff", "timeToMove": 2.5}]},
        {"name": "C", "components": [{"type": "MoveFs", "speed": 300}]}
    ]})";
    Engine engine;
    engine.resources().SetRoot(folder.Path());
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterEffectsComponentTypes(registry);
    const LogCapture capture;
    ObjectFileLoader loader(engine, registry);
    ASSERT_EQ(loader.LoadIntoScene("UI/Coins").size(), 3u);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
    EXPECT_EQ(engine.Find("A")->GetComponent<MoveCoin>()->speed, 900);
    EXPECT_EQ(engine.Find("A")->GetComponent<MoveCoin>()->coin, 5);
    EXPECT_EQ(engine.Find("B")->GetComponent<MoveCoinEff>()->timeToMove, 2.5f);
    EXPECT_EQ(engine.Find("C")->GetComponent<MoveFs>()->speed, 300);
}

}  // namespace
}  // namespace sf::test
