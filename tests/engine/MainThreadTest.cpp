/*
 * Checks two engine services: the queue that carries work from other threads to the one stepping
 * the engine, and the loading of text resources and templates by name. Posted work is held until a
 * StepFrame runs it, and a poster may be kept longer than its engine. Failed loads come back as an
 * empty result or a null pointer and are counted through LogCapture, while Marker records what a
 * template looked like when Awake ran.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

class Counter : public Component {
public:
    int value = 0;
};

TEST(MainThreadTest, WorkPostedFromWorkersRunsAtTheNextFrameOnTheMainThread) {
    Engine engine;
    Counter* counter = engine.CreateGameObject("Counter").AddComponent<Counter>();
    const auto post = engine.MainThreadPoster();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                // The captures refer to the test's own locals, not to the worker's, so the work
                // can still run after its thread has ended.
                post([&] {
                    EXPECT_EQ(std::this_thread::get_id(), mainThread);
                    ++counter->value;  // no lock: it only ever runs on this thread
                });
            }
        });
    }
    // Joining first makes sure that all 4 x 250 posts are queued; the count is still 0 because
    // posting alone runs nothing.
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(counter->value, 0);
    engine.StepFrame(0.02f);
    EXPECT_EQ(counter->value, 1000);

    // Work posted while the queue runs waits for the next frame.
    engine.PostToMainThread([&] { engine.PostToMainThread([&] { counter->value = -1; }); });
    // This frame runs the outer work, which queues the inner one, so the value stays at 1000 for
    // one more frame.
    engine.StepFrame(0.02f);
    EXPECT_EQ(counter->value, 1000);
    engine.StepFrame(0.02f);
    EXPECT_EQ(counter->value, -1);
}

TEST(MainThreadTest, APosterOutlivingTheEngineIsHarmless) {
    std::function<void(std::function<void()>)> post;
    bool hasRun = false;
    {
        Engine engine;
        post = engine.MainThreadPoster();
    }
    // With the engine gone the call must return normally and drop the work.
    post([&] { hasRun = true; });
    EXPECT_FALSE(hasRun);
}

// ---- Resources and templates

TEST(ResourceTest, MissingOrRefusedResourcesAndTemplatesAreLoggedNulls) {
    Engine engine;
    LogCapture capture;
    EXPECT_FALSE(engine.resources().LoadText("Data/Item/NoSuchFile").has_value());
    // This path climbs out of the resource folder and the next one is absolute; both are refused
    // even where such a file exists.
    EXPECT_FALSE(engine.resources().LoadText("Data/../../etc/passwd").has_value());
    EXPECT_FALSE(engine.resources().LoadText("/etc/passwd").has_value());
    EXPECT_EQ(engine.Instantiate("Prefabs/Missing", {}, Quaternion::Identity()), nullptr);
    engine.templates().Register("Prefabs/Broken",
                                [](Engine&) -> GameObject* { throw std::runtime_error("bad"); });
    EXPECT_EQ(engine.Instantiate("Prefabs/Broken", {}, Quaternion::Identity()), nullptr);
    // Three texts and the missing template give one error each, and the broken template gives two.
    EXPECT_EQ(capture.Errors().size(), 6u);  // the broken template logs its exception and the null
    EXPECT_TRUE(capture.Contains("Prefabs/Missing"));
}

TEST(ResourceTest, TextResourcesReadFromTheRoot) {
    const test::TemporaryFolder folder{"sf-resources"};
    const auto& root = folder.Path();
    std::filesystem::create_directories(root / "Item");
    std::ofstream(root / "Item" / "ItemData.txt") << "1101,Rifle";
    Engine engine;
    engine.resources().SetRoot(root);
    // The leading "Data/" may be given or left out, and the name has no ".txt": both calls reach
    // Item/ItemData.txt under the root.
    EXPECT_EQ(engine.resources().LoadText("Data/Item/ItemData"), "1101,Rifle");
    EXPECT_TRUE(engine.resources().Exists("Item/ItemData"));
}

class Marker : public Component {
public:
    bool sawChildAtAwake = false;
    void Awake() override { sawChildAtAwake = gameObject().transform().childCount() == 1; }
};

TEST(ResourceTest, InstantiatePlacesTheWholeTemplateBeforeAwake) {
    Engine engine;
    engine.templates().Register("Prefabs/Player/FPSPlayer", [](Engine& e) {
        GameObject& root = e.CreateGameObject("FPSPlayer");
        // Marker is added before the camera exists. Outside Instantiate its Awake would run right
        // here and see no child, so a true flag shows that Awake waited for the finished template.
        root.AddComponent<Marker>();
        e.CreateGameObject("Camera").transform().SetParent(&root.transform());
        return &root;
    });
    GameObject& parent = engine.CreateGameObject("Spawn");
    parent.transform().SetPosition({10, 0, 0});
    // The position is in world space: under a parent at x = 10, a world x of 1 becomes a local x
    // of -9.
    GameObject* player = engine.Instantiate("Prefabs/Player/FPSPlayer", {1, 2, 3}, Quaternion::Identity(),
                                            &parent.transform());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->GetComponent<Marker>()->sawChildAtAwake);
    EXPECT_EQ(player->transform().parent(), &parent.transform());
    EXPECT_FLOAT_EQ(player->transform().position().x, 1);
    EXPECT_FLOAT_EQ(player->transform().localPosition().x, -9);
    EXPECT_EQ(engine.FindObjectOfType<Marker>(), player->GetComponent<Marker>());
}

}  // namespace
}  // namespace sf
