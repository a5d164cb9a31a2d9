// The client's player finds clips by name through the sound library: the first
// play of a clip renders it from its recipe into the cache folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TemporaryFolder.h"
#include "client/AudioPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

namespace sf::test {
namespace {

TEST(AudioPlayer, PlayingAClipRendersItFromItsRecipeIntoTheCache) {
    // SDL's dummy driver opens a device anywhere and pulls samples like a real one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TemporaryFolder folder("squadfall-client");
    const std::filesystem::path recipes = folder.Path() / "recipes";
    std::filesystem::create_directories(recipes);
    std::ofstream(recipes / "index.json") << R"({"format": 1, "clips": {"Beep": {"file": "beep.json"}}})";
    std::ofstream(recipes / "beep.json")
        << R"({"format": 1, "clips": {"Beep": {"seconds": 0.1, "peak": 0.5, "layers": [{"wave": "sine"}]}}})";

    Engine engine;
    AudioSource* source = engine.CreateGameObject("speaker").AddComponent<AudioSource>();
    {
        AudioPlayer player(recipes, folder.Path() / "cache");
        if (!player.hasDevice()) GTEST_SKIP() << "no SDL audio driver here";
        source->PlayOneShot({"Beep", 0.1f});
        source->PlayOneShot({"Nothing", 0.1f});  // no recipe: silent, no harm
        player.Update(engine);
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "cache" / "Beep.wav"));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "cache" / "Nothing.wav"));
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace sf::test
