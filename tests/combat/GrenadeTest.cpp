// Grenades on Bullet: the blast damage against distance, one "GetShot" per body
// in range, chickens, the offline fixed blow, the release and fuse timing of the
// weapon, and the explosion push.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "combat/ExplosionForce.h"
#include "combat/FPSPlayerController.h"
#include "combat/GrenadeController.h"
#include "combat/GrenadeWeaponController.h"
#include "combat/OfflineTarget.h"
#include "platform/animation/Animation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace sf::test {
namespace {

constexpr std::int32_t kThrowerId = 1001;
constexpr const char* kOnlineGrenade = "Weapons/grenade_online";
constexpr const char* kOfflineGrenade = "Weapons/grenade_offline";
constexpr const char* kExplosion = "Effects/Explosion";

// Builds the factory that the engine runs for each Instantiate of a grenade path. The fuse type is
// a parameter so that the online and offline grenades differ only in that component and share
// body, model and sound. The model is a child of its own because the blast removes it at once,
// while the root has to live on for a while; the two tags let a test count them separately.
template <class Grenade>
ObjectTemplate GrenadeTemplate() {
    return [](Engine& engine) {
        GameObject& grenade = engine.CreateGameObject("Grenade");
        grenade.SetTag("Grenade");
        grenade.AddComponent<Collider>(CollisionShape::Sphere(0.05f));
        grenade.AddComponent<Rigidbody>();
        GameObject& model = engine.CreateGameObject("GrenadeModel");
        model.SetTag("GrenadeModel");
        model.transform().SetParent(&grenade.transform(), false);
        auto* fuse = grenade.AddComponent<Grenade>();
        fuse->model = &model;
        fuse->expEffectTemplate = kExplosion;
        fuse->soundEffect = grenade.AddComponent<AudioSource>();
        fuse->soundEffect->clip = {"boom"};
        return &grenade;
    };
}

// Records every hit instead of acting on it. Hp stays at 100 whatever arrives, so tests judge a
// blast by the list alone: its length shows repeated hits, its pairs the amount and kind.
struct Zombie : Component, OfflineTarget {
    void GetHit(std::int32_t amount, std::int32_t type) override { hits.push_back({amount, type}); }
    std::int32_t Hp() const override { return 100; }
    std::vector<std::pair<std::int32_t, std::int32_t>> hits;
};

class GrenadeTest : public ::testing::Test {
protected:
    // The local player and the owner of the thrower's view are set before any grenade exists, so a
    // grenade carrying kThrowerId belongs to this client. The templates must also be registered
    // before Drop or a weapon instantiates them by path.
    GrenadeTest() {
        scene.match.localPlayerId = kThrowerId;
        scene.network.SetMine(kThrowerId, true);
        scene.engine.templates().Register(kOnlineGrenade, GrenadeTemplate<GrenadeController>());
        scene.engine.templates().Register(kOfflineGrenade, GrenadeTemplate<GrenadeOfflineController>());
        scene.engine.templates().Register(kExplosion, [](Engine& engine) {
            GameObject& effect = engine.CreateGameObject("Explosion");
            effect.SetTag("Explosion");
            return &effect;
        });
    }

    // A grenade resting at `at` (no gravity), as if it had just landed there.
    GrenadeController& Drop(const char* path, Vector3 at, std::int32_t damage) {
        // The lookup asks for GrenadeController on the offline path too, so it relies on
        // GrenadeOfflineController being found as that base type; a null result would be
        // dereferenced on the next lines.
        GameObject* object = scene.engine.Instantiate(path, at, Quaternion::Identity());
        // With gravity on, the grenade would fall through the empty scene during its fuse, and the
        // distances the tests compute from the drop point would no longer hold.
        object->GetComponent<Rigidbody>()->SetUseGravity(false);
        auto* fuse = object->GetComponent<GrenadeController>();
        fuse->SetDamage(damage);
        fuse->SetPlayerId(kThrowerId);
        return *fuse;
    }

    // A remote body whose root is the "EnemyBody" a blast looks for.
    TPSPlayerController& Body(std::int32_t viewId, Vector3 feet) {
        // The 1000 hp leave room for a blast to be read back from the remaining hp without killing
        // the body.
        TPSPlayerController& body = scene.AddRemoteBody(viewId, feet, 1000);
        body.gameObject().SetName(GrenadeController::kBodyName);
        return body;
    }

    // The position given is that of the feet: the capsule is 1.6 high and centred 0.8 above the
    // root. The root itself carries the body name, the tag, the layer and the OfflineTarget, so
    // the blast finds everything on one object.
    Zombie& AddZombie(Vector3 feet) {
        GameObject& root = scene.engine.CreateGameObject(GrenadeController::kBodyName);
        root.SetTag("Enemy");
        root.SetLayer(9);
        root.transform().SetPosition(feet);
        root.AddComponent<Collider>(CollisionShape::Capsule(0.35f, 1.6f), Vector3{0, 0.8f, 0}, true);
        return *root.AddComponent<Zombie>();
    }

    // Returns all shots sent since the scene began, so the counts in a test add up over its whole
    // run and a late extra shot shows as a higher total.
    std::vector<SentCall> Shots() const { return scene.network.SentNamed(kGetShotCall); }

    CombatScene scene;
};

TEST(GrenadeDamageTest, TwiceTheDamageOverTheDistanceWithACloseCap) {
    struct Case {
        std::int32_t damage;
        float distance;
        std::int32_t amount;
    };
    // The amount is 2 * damage / distance, rounded. So 100 at 4 gives 200 / 4 = 50, and 100 at 3
    // gives 66.67, which becomes 67. Distances under 0.1 count as 0.1: at 0.05 the plain formula
    // would give 4000, yet 200 / 0.1 = 2000 is expected, and distance zero does not divide by
    // zero. In the last row doubling the damage already gives 4000000000, beyond 32 bits, so the
    // result must saturate instead of wrapping.
    const Case cases[] = {
        {100, 4.0f, 50},
        {100, 3.0f, 67},
        {100, 7.0f, 29},
        {100, 0.1f, 2000},
        {100, 0.05f, 2000},
        {100, 0.0f, 2000},
        {5, 4.0f, 2},  // 2.5: half to even
        {7, 4.0f, 4},  // 3.5: half to even
        {2000000000, 0.05f, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrenadeController::BlastDamage(c.damage, c.distance), c.amount)
            << c.damage << " at " << c.distance;
}

// The two bodies in range stand 3 and 4 units from the blast, which gives them different amounts,
// so a shared or swapped distance would show. The third stands at 9, and the chicken 2 units away
// must vanish without adding a shot.
TEST_F(GrenadeTest, EachBodyInRangeIsShotOnceWithItsOwnDistanceAndChickensDieHere) {
    TPSPlayerController& near = Body(2001, {3, 0, 0});
    TPSPlayerController& far = Body(2002, {0, 0, -4});
    TPSPlayerController& outside = Body(2003, {0, 0, 9});
    GameObject& chicken = scene.AddBox("Chicken", {0, 0.2f, 2}, {0.2f, 0.2f, 0.2f}, 9);
    GrenadeController& grenade = Drop(kOnlineGrenade, {0, 0, 0}, 100);

    // Stops 0.1 s short of the fuse to show that nothing happens early; the next run of 0.2 s then
    // ends 0.1 s past it. The margins absorb the frame steps.
    scene.Run(GrenadeController::kFuseSeconds - 0.1f);
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(scene.Count("Explosion"), 0);

    scene.Run(0.2f);
    const std::vector<SentCall> shots = Shots();
    // This count has to be checked before the map below is filled, because two shots at the same
    // body would collapse into one map entry and go unnoticed.
    ASSERT_EQ(shots.size(), 2u);  // heads are not bodies, the third is out of range
    // Keyed by view id so that the test does not depend on the order in which the blast visits the
    // bodies.
    std::map<std::int32_t, std::int32_t> amounts;
    for (const SentCall& shot : shots) {
        EXPECT_EQ(shot.receivers, ReceiverGroup::All);
        EXPECT_EQ(shot.args[1].AsInt(), kThrowerId);
        amounts[shot.viewId] = shot.args[0].AsInt();
    }
    EXPECT_EQ(amounts, (std::map<std::int32_t, std::int32_t>{{2001, 67}, {2002, 50}}));
    // The shots have also been applied here, not just sent: 1000 - 67 = 933 and 1000 - 50 = 950.
    EXPECT_EQ(near.Hp(), 933);
    EXPECT_EQ(far.Hp(), 950);
    EXPECT_EQ(outside.Hp(), 1000);
    EXPECT_EQ(scene.Count("FlagEffect"), 1);
    EXPECT_EQ(scene.Count("GrenadeModel"), 0);
    EXPECT_EQ(scene.Count("Explosion"), 1);
    (void)chicken;
    EXPECT_EQ(scene.Count("Chicken"), 0);
    EXPECT_EQ(grenade.soundEffect->PlayCount("boom"), 1);

    // The effect and the grenade root have separate lifetimes. After kEffectSeconds the explosion
    // is gone but the root remains; only at kRemoveSeconds does it go too. The test is already 0.1
    // s past the blast here, so each check falls slightly after its moment.
    scene.Run(GrenadeController::kEffectSeconds);
    EXPECT_EQ(scene.Count("Explosion"), 0);
    EXPECT_EQ(scene.Count("Grenade"), 1);
    scene.Run(GrenadeController::kRemoveSeconds - GrenadeController::kEffectSeconds + 0.1f);
    EXPECT_EQ(scene.Count("Grenade"), 0);
    // The root outlives its explosion, so this makes sure that it does not fire a second blast
    // before it is removed.
    EXPECT_EQ(Shots().size(), 2u);
}

// The distance formula would give the near zombie 2000 and the one at 4.5 about 44. Both must take
// 500, which shows that neither the distance nor the damage of 100 passed to Drop matters offline.
// The zombie at 6 lies outside the radius.
TEST_F(GrenadeTest, OfflineEveryZombieBodyWithinFiveTakesAFixedFiveHundred) {
    Zombie& close = AddZombie({0.05f, 0, 0});
    Zombie& edge = AddZombie({0, 0, 4.5f});
    Zombie& beyond = AddZombie({0, 0, -6});
    scene.AddBox("Chicken", {0, 0.2f, 2}, {0.2f, 0.2f, 0.2f}, 9);
    Drop(kOfflineGrenade, {0, 0, 0}, 100);
    scene.Run(GrenadeController::kFuseSeconds + 0.1f);
    using Hits = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(close.hits, (Hits{{500, OfflineTarget::kGrenadeHit}}));
    EXPECT_EQ(edge.hits, (Hits{{500, OfflineTarget::kGrenadeHit}}));
    EXPECT_TRUE(beyond.hits.empty());
    EXPECT_EQ(scene.Count("Chicken"), 1);  // offline grenades leave chickens alone
    EXPECT_TRUE(Shots().empty());
}

TEST_F(GrenadeTest, TheThrowReleasesAfterItsDelayFliesUnderGravityAndExplodesTwoSecondsLater) {
    GameObject& holder = scene.engine.CreateGameObject("GrenadeWeapon");
    holder.transform().SetPosition({0, 1.5f, 0});
    auto* weapon = holder.AddComponent<GrenadeWeaponController>();
    weapon->grenadeTemplate = kOnlineGrenade;
    weapon->throwPos = &holder.transform();
    weapon->damage = 100;
    weapon->soundEffect = holder.AddComponent<AudioSource>();
    weapon->fireEffect = {"throw"};
    weapon->ani = holder.AddComponent<Animation>();
    weapon->ani->AddClip({"Fire", 1.0f});
    GameObject& hand = scene.engine.CreateGameObject("HandGrenade");
    // Hidden at first, so that the check after Fire proves that the throw shows it; the release
    // then has to hide it again.
    hand.SetActive(false);
    weapon->meshGrenade = &hand;
    Body(2001, {0, 0, 30});  // along the throw, beyond the blast

    weapon->Fire();
    EXPECT_TRUE(hand.activeSelf());
    EXPECT_EQ(weapon->ani->PlayingClip(), "Fire");
    // Ends 0.1 s before the release, and the following 0.15 s end 0.05 s after it. The grenade is
    // therefore at most a few frames old when its release position is read.
    scene.Run(GrenadeWeaponController::kReleaseSeconds - 0.1f);
    EXPECT_EQ(scene.Count("Grenade"), 0);
    scene.Run(0.15f);
    ASSERT_EQ(scene.Count("Grenade"), 1);
    EXPECT_FALSE(hand.activeSelf());
    GameObject& grenade = *scene.engine.FindGameObjectsWithTag("Grenade").front();
    EXPECT_EQ(grenade.GetComponent<GrenadeController>()->Damage(), 100);
    const Vector3 released = grenade.transform().position();

    scene.Run(1.0f);
    const Vector3 flown = grenade.transform().position();
    EXPECT_NEAR(flown.z - released.z, 12.0f, 1.0f);  // 12 units per second forward
    // One second of free fall is about 4.9 units, so a drop of 3 leaves room for the step size
    // while still telling falling from level flight.
    EXPECT_LT(flown.y, released.y - 3.0f);           // and falling

    // The fuse counts from the release, not from Fire. The grenade is about 1.05 s old here, so
    // this run ends roughly 0.15 s before the fuse and the next one about 0.15 s after it.
    scene.Run(GrenadeController::kFuseSeconds - 1.0f - 0.2f);
    EXPECT_EQ(scene.Count("Explosion"), 0);
    scene.Run(0.3f);
    EXPECT_EQ(scene.Count("Explosion"), 1);
}

TEST_F(GrenadeTest, TheOnlineThrowCarriesTheOwnersIdAndTellsTheOthers) {
    GameObject& shooterObject = scene.engine.CreateGameObject("Shooter");
    auto* shooter = shooterObject.AddComponent<FPSPlayerController>();
    shooter->SetHpMax(100);
    shooter->SetPlayerId(kThrowerId);
    scene.engine.StepFrame(CombatScene::kFrame);
    GameObject& holder = scene.engine.CreateGameObject("GrenadeWeapon");
    holder.transform().SetParent(&shooterObject.transform(), false);
    auto* weapon = holder.AddComponent<GrenadeWeaponController>();
    weapon->grenadeTemplate = kOnlineGrenade;
    weapon->scriptPlayer = shooter;
    // Called directly, which skips the animation and the release delay. The weapon has no
    // throwPos, sound or hand mesh set, so this step has to work without them and throws along the
    // holder's own forward.
    weapon->DoThrowGrenade();
    const std::vector<SentCall> throws = scene.network.SentNamed(kDoThrowGrenadeCall);
    ASSERT_EQ(throws.size(), 1u);
    // The thrower already has its own grenade, found below, so the call must leave it out; sending
    // to All would give it a second one.
    EXPECT_EQ(throws[0].receivers, ReceiverGroup::Others);
    EXPECT_EQ(throws[0].args[1].AsVector3(), holder.transform().forward());
    GameObject& grenade = *scene.engine.FindGameObjectsWithTag("Grenade").front();
    // The weapon was never given an id, so this one can only have come through scriptPlayer. The
    // blast later names it as the shooter in its shots.
    EXPECT_EQ(grenade.GetComponent<GrenadeController>()->PlayerId(), kThrowerId);
}

struct Receiver : Component, DamageReceiver {
    void Damage(float amount) override { received.push_back(amount); }
    std::vector<float> received;
};

// The crate has a rigidbody and shows the push, while the barrel's part has only a collider and
// shows that damage climbs to a DamageReceiver on the parent. The distant box at 8 units bounds
// the radius. Gravity is off on both rigidbodies so that any velocity comes from the blasts.
TEST_F(GrenadeTest, TheExplosionPushLiftsBodiesInRangeTellsParentsAndNeverRepeatsAClip) {
    GameObject& crate = scene.engine.CreateGameObject("Crate");
    crate.transform().SetPosition({2, 0, 0});
    crate.AddComponent<Collider>(CollisionShape::Box({0.3f, 0.3f, 0.3f}));
    crate.AddComponent<Rigidbody>()->SetUseGravity(false);
    GameObject& parent = scene.engine.CreateGameObject("Barrel");
    auto* receiver = parent.AddComponent<Receiver>();
    GameObject& part = scene.engine.CreateGameObject("BarrelPart");
    part.transform().SetParent(&parent.transform(), false);
    part.transform().SetPosition({-2, 0, 0});
    part.AddComponent<Collider>(CollisionShape::Box({0.3f, 0.3f, 0.3f}));
    GameObject& distant = scene.engine.CreateGameObject("Distant");
    distant.transform().SetPosition({0, 0, 8});
    distant.AddComponent<Collider>(CollisionShape::Box({0.3f, 0.3f, 0.3f}));
    distant.AddComponent<Rigidbody>()->SetUseGravity(false);
    scene.engine.StepFrame(CombatScene::kFrame);

    std::vector<std::string> played;
    std::vector<AudioClip> clips = {{"a"}, {"b"}, {"c"}};
    // Each blast is a new object, so the memory of the last clip lives only in the order of the
    // list. The played clip ends up at the front and the next blast picks among the others: after
    // b is played, only a or c may follow. Six rounds give five such comparisons, as the choice
    // may vary.
    for (int blast = 0; blast < 6; ++blast) {
        GameObject& object = scene.engine.CreateGameObject("Blast");
        object.SetTag("Blast");
        auto* audio = object.AddComponent<AudioSource>();
        auto* push = object.AddComponent<ExplosionForce>();
        push->explodeSounds = clips;  // each blast takes the list as the last one left it
        scene.engine.StepFrame(CombatScene::kFrame);
        ASSERT_EQ(audio->PlayedSounds().size(), 1u);
        const std::string clip = audio->PlayedSounds().back().clip;
        if (blast > 0) {
            EXPECT_NE(clip, played.back());  // the first stored clip is the last played
        }
        EXPECT_EQ(push->explodeSounds.front().name, clip);
        played.push_back(clip);
        clips = push->explodeSounds;
        scene.engine.Destroy(object);
    }
    scene.Run(0.2f);
    const Rigidbody& pushed = *crate.GetComponent<Rigidbody>();
    EXPECT_GT(pushed.velocity().x, 0.0f);
    // The crate's centre is level with the blast, so a purely radial push would give no upward
    // speed; the lift is what makes this positive.
    EXPECT_GT(pushed.velocity().y, 0.0f);
    EXPECT_EQ(distant.GetComponent<Rigidbody>()->velocity(), Vector3{});
    // One entry of 150 for each of the six blasts, so a blast tells the parent exactly once.
    EXPECT_EQ(receiver->received, std::vector<float>(6, 150.0f));

    // One clip has nothing to alternate with and plays every time; none plays nothing.
    for (const std::size_t count : {std::size_t{1}, std::size_t{0}}) {
        GameObject& object = scene.engine.CreateGameObject("Blast");
        auto* audio = object.AddComponent<AudioSource>();
        // The clips have to be in place before the first frame, since that is when the component
        // plays its sound. With a single clip the rule against repeats must give way, and an empty
        // list must not be indexed.
        object.AddComponent<ExplosionForce>()->explodeSounds.assign(count, AudioClip{"only"});
        scene.engine.StepFrame(CombatScene::kFrame);
        EXPECT_EQ(audio->PlayCount("only"), static_cast<int>(count));
        EXPECT_EQ(audio->PlayedSounds().size(), count);
        scene.engine.Destroy(object);
    }
    receiver->received.clear();

    GameObject& lasting = scene.engine.CreateGameObject("Lasting");
    lasting.SetTag("Lasting");
    lasting.AddComponent<ExplosionForce>();  // no audio, no clips: only the push
    // The object removes itself after about five seconds: it is still there at 4.9 and gone at
    // 5.1, even though it never had a sound to wait for.
    scene.Run(4.9f);
    EXPECT_EQ(scene.Count("Lasting"), 1);
    scene.Run(0.2f);
    EXPECT_EQ(scene.Count("Lasting"), 0);
}

}  // namespace
}  // namespace sf::test
