// Melee weapons on Bullet: a swing's detector box reaching a body and its head
// at once hits once, with the plain damage; the detector is off a second after
// the first swing; offline swings hit the zombie at the root with hit kind 3.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "combat/FPSPlayerController.h"
#include "combat/MeleeController.h"
#include "combat/OfflineTarget.h"
#include "platform/animation/Animation.h"
#include "platform/physics/Collider.h"

namespace sf::test {
namespace {

constexpr std::int32_t kAttackerId = 1001;
constexpr std::int32_t kVictimId = 2001;

struct Zombie : Component, OfflineTarget {
    void GetHit(std::int32_t amount, std::int32_t type) override { hits.push_back({amount, type}); }
    std::int32_t Hp() const override { return 100; }
    std::vector<std::pair<std::int32_t, std::int32_t>> hits;
};

class MeleeTest : public ::testing::Test {
protected:
    MeleeTest() {
        scene.match.localPlayerId = kAttackerId;
        attackerObject = &scene.engine.CreateGameObject("Attacker");
        attacker = attackerObject->AddComponent<FPSPlayerController>();
        attacker->SetHpMax(100);
        attacker->SetPlayerId(kAttackerId);
        scene.network.SetMine(kAttackerId, true);
        scene.engine.StepFrame(CombatScene::kFrame);
    }

    // A knife in the attacker's hand whose detector box spans 0..2 ahead and 0..2.2 up,
    // so it holds a body's capsule and its head together.
    template <class Weapon, class Detector>
    Weapon& Arm(std::int32_t damage) {
        GameObject& holder = scene.engine.CreateGameObject("Knife");
        holder.transform().SetParent(&attackerObject->transform(), false);
        auto* weapon = holder.AddComponent<Weapon>();
        weapon->damage = damage;
        weapon->scriptPlayer = attacker;
        weapon->soundEffect = holder.AddComponent<AudioSource>();
        weapon->fireEffect = {"swing"};
        weapon->ani = holder.AddComponent<Animation>();
        weapon->ani->AddClip({"Fire", 0.5f});
        GameObject& box = scene.engine.CreateGameObject("MeleeBox");
        box.transform().SetParent(&holder.transform(), false);
        box.transform().SetLocalPosition({0, 1.1f, 1.0f});
        box.AddComponent<Collider>(CollisionShape::Box({0.6f, 1.1f, 1.0f}), Vector3{}, true);
        weapon->scripMeleeAttack = box.AddComponent<Detector>();
        GameObject& bloodAt = scene.engine.CreateGameObject("BloodAt");
        bloodAt.transform().SetParent(&box.transform(), false);
        weapon->scripMeleeAttack->effBloodPos = &bloodAt.transform();
        scene.engine.StepFrame(CombatScene::kFrame);
        return *weapon;
    }

    std::vector<SentCall> Shots() const { return scene.network.SentNamed(kGetShotCall); }

    CombatScene scene;
    GameObject* attackerObject = nullptr;
    FPSPlayerController* attacker = nullptr;
};

TEST_F(MeleeTest, ASwingReachingBodyAndHeadHitsOnceWithThePlainDamage) {
    TPSPlayerController& victim = scene.AddRemoteBody(kVictimId, {0, 0, 1.2f}, 1000);
    MeleeController& knife = Arm<MeleeController, MeleeAttack>(70);
    scene.Run(0.5f);
    EXPECT_TRUE(Shots().empty());  // the detector is off until a swing

    knife.Fire();
    EXPECT_EQ(knife.ani->PlayingClip(), "Fire");
    EXPECT_EQ(knife.soundEffect->PlayCount("swing"), 1);
    EXPECT_EQ(scene.network.SentNamed(kMeleeAttackCall).size(), 1u);
    scene.Run(0.3f);
    const std::vector<SentCall> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].viewId, kVictimId);
    EXPECT_EQ(shots[0].receivers, ReceiverGroup::All);
    EXPECT_EQ(shots[0].args[0].AsInt(), 70);
    EXPECT_EQ(shots[0].args[1].AsInt(), kAttackerId);
    EXPECT_EQ(victim.Hp(), 930);
    EXPECT_EQ(scene.Count("BloodEffectsHit"), 1);
    EXPECT_FALSE(knife.scripMeleeAttack->IsOn());

    scene.Run(1.0f);
    EXPECT_EQ(Shots().size(), 1u);
    knife.Fire();  // every press swings again
    scene.Run(0.3f);
    EXPECT_EQ(Shots().size(), 2u);
    EXPECT_EQ(victim.Hp(), 860);
}

TEST_F(MeleeTest, TheFirstSwingsTimerSwitchesTheDetectorOffEvenAfterASecondSwing) {
    MeleeController& knife = Arm<MeleeController, MeleeAttack>(70);
    knife.Fire();
    scene.Run(0.5f);
    knife.Fire();
    EXPECT_TRUE(knife.scripMeleeAttack->IsOn());
    scene.Run(0.6f);  // 1.1 s after the first swing
    EXPECT_FALSE(knife.scripMeleeAttack->IsOn());

    // A body walking into the box after that is not hit.
    scene.AddRemoteBody(kVictimId, {0, 0, 1.2f}, 1000);
    scene.Run(0.5f);
    EXPECT_TRUE(Shots().empty());
}

TEST_F(MeleeTest, OfflineSwingsHitTheZombieAtTheRootWithMeleeKindAndSendNothing) {
    GameObject& root = scene.engine.CreateGameObject("Zombie");
    root.transform().SetPosition({0, 0, 1.2f});
    auto* zombie = root.AddComponent<Zombie>();
    GameObject& body = scene.engine.CreateGameObject("ZombieBody");
    body.SetTag("Enemy");
    body.SetLayer(9);
    body.transform().SetParent(&root.transform(), false);
    body.AddComponent<Collider>(CollisionShape::Capsule(0.35f, 1.6f), Vector3{0, 0.8f, 0}, true);
    GameObject& head = scene.engine.CreateGameObject("ZombieHead");
    head.SetTag("EnemyHead");
    head.SetLayer(9);
    head.transform().SetParent(&root.transform(), false);
    head.transform().SetLocalPosition({0, 1.75f, 0});
    head.AddComponent<Collider>(CollisionShape::Sphere(0.2f), Vector3{}, true);
    // Something untagged in the box is no target.
    scene.AddBox("Untagged", {0.3f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}, 9);

    MeleeOfflineController& knife = Arm<MeleeOfflineController, MeleeAttackOffline>(55);
    knife.Fire();
    scene.Run(0.3f);
    using Hits = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(zombie->hits, (Hits{{55, OfflineTarget::kMeleeHit}}));
    EXPECT_TRUE(scene.network.SentNamed(kMeleeAttackCall).empty());
    EXPECT_TRUE(Shots().empty());
}

}  // namespace
}  // namespace sf::test
