// Random but seeded sequences of everything game code does to the engine, from
// outside frames and from inside every hook, checked for the promises that must
// hold whatever the order: each component that woke is destroyed exactly once,
// OnEnable and OnDisable alternate, and references die with their targets.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"

namespace sf {
namespace {

// What one seeded run shares: the random source, references to the objects it made and the counts
// the hooks keep. Every choice draws from the one generator, so the same seed replays the same
// sequence, and the seed in a failure message is enough to repeat it.
struct World {
    explicit World(unsigned seed) : random(seed) {}

    // Both ends of the distribution are included, hence count - 1. The count has to be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    GameObject* AnyObject() {
        // Objects die in many ways between two draws, so dead references are dropped first and
        // whatever is picked afterwards is alive.
        std::erase_if(objects, [](const auto& ref) { return !ref; });
        return objects.empty() ? nullptr : objects[Pick(static_cast<int>(objects.size()))].Get();
    }
    void Act(Engine& engine);

    std::mt19937 random;
    std::vector<ObjectRef<GameObject>> objects;
    int awoken = 0;
    int destroyed = 0;
    // Keyed by address: 1 while the component is enabled, 0 otherwise. A new component may reuse
    // the address of a destroyed one; it then starts from 0 because the balance must be 0 by
    // OnDestroy.
    std::map<const Component*, int> enabledBalance;
    bool hasBrokenAlternation = false;
};

class Chaos : public Component {
public:
    explicit Chaos(World& world) : world(world) {}

    void Awake() override {
        ++world.awoken;
        Maybe();
    }
    void OnEnable() override {
        if (++world.enabledBalance[this] != 1) world.hasBrokenAlternation = true;
        Maybe();
    }
    void Start() override { Maybe(); }
    void FixedUpdate() override { Maybe(); }
    void Update() override { Maybe(); }
    void LateUpdate() override { Maybe(); }
    void OnDisable() override {
        if (--world.enabledBalance[this] != 0) world.hasBrokenAlternation = true;
        Maybe();
    }
    void OnDestroy() override {
        ++world.destroyed;
        if (world.enabledBalance[this] != 0) world.hasBrokenAlternation = true;
        Maybe();
    }

    // Has no end of its own, so it runs until it is stopped or its component dies. Maybe can
    // deactivate or destroy that very component while this routine is executing.
    Routine Wander() {
        while (true) {
            co_await NextFrame();
            Maybe();
            co_await WaitForSeconds(0.03f);
        }
    }

private:
    // One action in ten, so the chain of actions from hooks stays short.
    void Maybe() {
        if (world.Pick(10) == 0) world.Act(engine());
    }

    World& world;
};

// Creating an object and adding a Chaos take three of the 13 numbers each, the other actions one
// each. Hooks triggered from here may call Act again before this call returns.
void World::Act(Engine& engine) {
    GameObject* object = AnyObject();
    switch (Pick(13)) {
        case 0:
        case 1:
        case 11: {
            GameObject& created = engine.CreateGameObject("O");
            objects.push_back(created.ref());
            if (object && Pick(2) == 0) created.transform().SetParent(&object->transform());
            break;
        }
        case 2:
        case 3:
        case 12:
            if (object) object->AddComponent<Chaos>(*this);
            break;
        case 4:
            // One in three destructions is delayed by 0.05 s, so the object can go through further
            // frames and actions with its end already set.
            if (object) engine.Destroy(*object, Pick(3) == 0 ? 0.05f : 0);
            break;
        case 5:
            if (object && object->componentCount() > 0) {
                engine.Destroy(*object->GetComponentAt(Pick(static_cast<int>(object->componentCount()))));
            }
            break;
        case 6:
            if (object) object->SetActive(!object->activeSelf());
            break;
        case 7:
            if (object && object->componentCount() > 0) {
                Component* component =
                    object->GetComponentAt(Pick(static_cast<int>(object->componentCount())));
                component->SetEnabled(!component->enabled());
            }
            break;
        case 8:
            // The second draw may give the same object or one of its descendants, so the engine is
            // also asked for parents that would close a loop.
            if (GameObject* other = AnyObject(); object && other) {
                object->transform().SetParent(Pick(3) == 0 ? nullptr : &other->transform());
            }
            break;
        case 9:
            if (object && object->componentCount() > 0 && object->activeInHierarchy()) {
                auto* chaos = dynamic_cast<Chaos*>(object->GetComponentAt(0));
                if (chaos && !chaos->isDestroyed()) chaos->StartCoroutine(chaos->Wander());
            }
            break;
        case 10:
            if (object && Pick(4) == 0) engine.DontDestroyOnLoad(*object);
            // Scene 0 runs Act while it is being built, and scene 1 builds nothing.
            if (Pick(16) == 0) engine.LoadScene(Pick(2));
            break;
    }
}

TEST(StressTest, RandomSequencesKeepTheLifeCyclePromises) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        World world(seed);
        {
            // The engine lives in an inner block so that its teardown, which still calls the
            // hooks, ends while world exists. The counts are compared after that.
            Engine engine;
            engine.SetBuildList({{"A", [&](Engine& e) { world.Act(e); }}, {"B", [](Engine&) {}}});
            for (int step = 0; step < 1000; ++step) {
                for (int i = world.Pick(4); i > 0; --i) world.Act(engine);
                std::vector<ObjectRef<GameObject>> doomed;
                // A destruction without a delay must be complete by the end of the next frame,
                // whatever else happens in it.
                if (GameObject* object = world.AnyObject(); object && world.Pick(8) == 0) {
                    engine.Destroy(*object);
                    doomed.push_back(object->ref());
                }
                engine.StepFrame(world.Pick(5) == 0 ? 0.1f : 0.016f);
                for (const auto& ref : doomed) EXPECT_FALSE(ref) << "seed " << seed;
            }
        }
        // Equal counts also mean that a component which never woke got no OnDestroy to make up for
        // a missing one elsewhere, as long as each woken one is destroyed once.
        EXPECT_EQ(world.awoken, world.destroyed) << "seed " << seed;
        EXPECT_FALSE(world.hasBrokenAlternation) << "seed " << seed;
    }
}

}  // namespace
}  // namespace sf
