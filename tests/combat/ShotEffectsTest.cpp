// Visual bullets and the effect operations: surfaces by tag, blood by setting,
// distance culling of other players' effects, muzzle, cases, flag.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatScene.h"
#include "combat/ShotEffects.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Rigidbody.h"

namespace sf::test {
namespace {

// A wall thick enough that a bullet at 100 units per second cannot step over it.
constexpr Vector3 kWallHalfExtents{2, 2, 1.5f};

// The engine's camera is created once per test and shared with the effects under test, which live
// in the scene's match. Tests draw at positions counted from the origin, where that camera stands,
// so a z of 25 reads as 25 units away.
class ShotEffectsTest : public ::testing::Test {
protected:
    // The scene member is already built when this body runs, so the camera can be made in its
    // engine. It has to be set before a test draws, because the culling cases depend on distance
    // to it.
    ShotEffectsTest() {
        GameObject& camera = scene.engine.CreateGameObject("Camera");
        effects().camera = &camera.transform();
    }
    ShotEffects& effects() { return scene.match.effects; }
    CombatScene scene;
};

// Seven walls stand side by side and each is shot once, so a burst or mark of the wrong kind shows
// up as a missing count for its tag.
TEST_F(ShotEffectsTest, EachSurfaceTagGetsItsBurstAndMark) {
    // Tag on the left, effect name prefix on the right. They are equal except for Brick, whose
    // effects are named BrickWall.
    const std::pair<const char*, const char*> cases[] = {
        {"Ground", "Ground"}, {"Wood", "Wood"}, {"Metal", "Metal"}, {"Brick", "BrickWall"},
        {"Glass", "Glass"},   {"Sand", "Sand"}, {"Rubby", "Rubby"},
    };
    float x = 0;
    for (const auto& [tag, effect] : cases) {
        // Walls are 4 wide and 10 apart, so each bullet can meet only its own. The near face is at
        // 10 - 1.5 = 8.5.
        scene.AddBox(tag, {x, 1, 10}, kWallHalfExtents);
        effects().DrawbBulletFPS({x, 1, 0}, {0, 0, 1}, 100, {});
        // At 100 units per second the face at 8.5 is reached after about 0.085 s, well inside this
        // run.
        scene.Run(0.2f);
        EXPECT_EQ(scene.Count(std::string(effect) + "HitEffect"), 1) << tag;
        EXPECT_EQ(scene.Count(std::string(effect) + "DecalEffect"), 1) << tag;
        x += 10;
    }
    // The mark faces into the wall, the burst out of it, at the wall's face.
    GameObject* decal = scene.engine.Find("WoodDecalEffect");
    ASSERT_NE(decal, nullptr);
    // The mark sits on the near face, 10 - 1.5 = 8.5, and not at the wall's centre.
    EXPECT_NEAR(decal->transform().position().z, 8.5f, 1e-3f);
    EXPECT_NEAR(decal->transform().forward().z, 1.0f, 1e-3f);
    EXPECT_NEAR(scene.engine.Find("WoodHitEffect")->transform().forward().z, -1.0f, 1e-3f);

    // The wood wall was hit about 0.29 s into the loop, which lasts 7 x 0.2 = 1.4 s. After this
    // run the clock is at 3.8 s, so both effects are about 3.5 s old: past 2.5 but short of 5.
    scene.Run(2.4f);
    EXPECT_EQ(scene.Count("WoodHitEffect"), 0) << "bursts last 2.5 s";
    EXPECT_EQ(scene.Count("WoodDecalEffect"), 1);
    scene.Run(2.5f);
    EXPECT_EQ(scene.Count("WoodDecalEffect"), 0) << "marks last 5 s";
}

TEST_F(ShotEffectsTest, BulletFliesThroughUnlistedTagsAndVanishesAfterTwoSeconds) {
    // Player is a tag without a surface effect. The bullet must neither stop at this box nor fall
    // back to the Ground effects.
    scene.AddBox("Player", {0, 1, 10}, kWallHalfExtents);
    effects().DrawbBulletFPS({0, 1, 0}, {0, 0, 1}, 100, {});
    scene.Run(0.5f);
    ASSERT_NE(scene.engine.Find("OwnBullet"), nullptr);
    // After 0.5 s the bullet is near z = 50, far beyond the box's back face at 11.5, which proves
    // it went through.
    EXPECT_GT(scene.engine.Find("OwnBullet")->transform().position().z, 40.0f);
    // Total flight is now 0.5 + 1.6 = 2.1 s, just over the two second life.
    scene.Run(1.6f);
    EXPECT_EQ(scene.engine.Find("OwnBullet"), nullptr);
    EXPECT_EQ(scene.Count("GroundHitEffect") + scene.Count("GroundDecalEffect"), 0);
}

TEST_F(ShotEffectsTest, SurfaceOffTheShotLayersEndsTheBulletWithoutAMark) {
    // Wood is a listed tag, so the layer alone accounts for the missing burst and mark.
    scene.AddBox("Wood", {0, 1, 10}, kWallHalfExtents, /*layer=*/0);
    effects().DrawbBulletFPS({0, 1, 0}, {0, 0, 1}, 100, {});
    scene.Run(0.2f);
    EXPECT_EQ(scene.engine.Find("OwnBullet"), nullptr);
    EXPECT_EQ(scene.Count("WoodHitEffect") + scene.Count("WoodDecalEffect"), 0);
}

TEST_F(ShotEffectsTest, OtherPlayersSurfaceEffectsAreCulledBeyondTwentyUnits) {
    scene.AddBox("Metal", {0, 1, 26.5f}, kWallHalfExtents);  // face at 25
    effects().DrawbBulletTPS({0, 1, 0}, {0, 0, 1}, 100, {});
    // The face at 25 is reached after 0.25 s, so the bullet ends on the wall here and not by age.
    scene.Run(0.4f);
    EXPECT_EQ(scene.engine.Find("OtherBullet"), nullptr);
    EXPECT_EQ(scene.Count("MetalHitEffect") + scene.Count("MetalDecalEffect"), 0);

    // The same wall and line with the player's own bullet: the effects appear at 25 units, so the
    // limit applies to other players' bullets only.
    effects().DrawbBulletFPS({0, 1, 0}, {0, 0, 1}, 100, {});
    scene.Run(0.4f);
    EXPECT_EQ(scene.Count("MetalHitEffect"), 1);
    EXPECT_EQ(scene.Count("MetalDecalEffect"), 1);
}

TEST_F(ShotEffectsTest, OnlyOtherPlayersBulletsDrawBloodOnABody) {
    scene.AddRemoteBody(2001, {0, 0, 10}, 100);
    effects().DrawbBulletFPS({0, 1, 0}, {0, 0, 1}, 100, {});
    scene.Run(0.3f);
    EXPECT_EQ(scene.Count("BloodEffectsHit"), 0) << "the own weapon already drew it";
    // The count was still 0 before this shot, so the single effect below comes from this bullet.
    effects().DrawbBulletTPS({0, 1, 0}, {0, 0, 1}, 100, {});
    scene.Run(0.3f);
    EXPECT_EQ(scene.Count("BloodEffectsHit"), 1);
}

TEST_F(ShotEffectsTest, BloodFollowsTheSettingAndDistance) {
    struct Case {
        int setting;
        bool isLocal;
        float distance;
        const char *hit, *body, *head;  // expected effect per operation, null for none
        // Seconds the effect is sure to last, or 0 where nothing is drawn.
        float lifetime;
    };
    // Settings 0 and 3 draw nothing, 1 draws the small effect for every operation, 2 picks one by
    // operation. The last two rows bracket the limit for other players between 14 and 16 units,
    // while the own shot at 30 is still drawn.
    const Case cases[] = {
        {0, true, 5, nullptr, nullptr, nullptr, 0},
        {3, true, 5, nullptr, nullptr, nullptr, 0},
        {1, true, 5, "BloodEffectsSmall", "BloodEffectsSmall", "BloodEffectsSmall", 1.5f},
        {2, true, 30, "BloodEffectsHit", "BloodEffectsBody", "BloodEffectsHeadshot", 2.0f},
        {2, false, 14, "BloodEffectsHit", "BloodEffectsBody", "BloodEffectsHeadshot", 2.0f},
        {2, false, 16, nullptr, nullptr, nullptr, 0},
    };
    using Draw = void (ShotEffects::*)(Vector3, Vector3, bool);
    // Each operation is paired with the Case field holding its expected effect, so one loop covers
    // all three.
    const std::pair<Draw, const char * Case::*> operations[] = {
        {&ShotEffects::DrawBloodEffectHit, &Case::hit},
        {&ShotEffects::DrawBloodEffect, &Case::body},
        {&ShotEffects::DrawBloodEffectHeadshot, &Case::head},
    };
    const char* const all[] = {"BloodEffectsSmall", "BloodEffectsHit", "BloodEffectsBody",
                               "BloodEffectsHeadshot"};
    for (const Case& c : cases) {
        for (const auto& [draw, expected] : operations) {
            // A new scene for every combination keeps blood from an earlier one out of the counts.
            // It needs its own camera, as the fixture's belongs to another engine.
            CombatScene fresh;
            GameObject& camera = fresh.engine.CreateGameObject("Camera");
            ShotEffects& blood = fresh.match.effects;
            blood.camera = &camera.transform();
            blood.showBloodEffect = c.setting;
            (blood.*draw)({0, 0, c.distance}, {0, 0, -1}, c.isLocal);
            const char* name = c.*expected;
            int drawn = 0;
            // Summing over all four names also catches an extra effect of another kind.
            for (const char* effect : all) drawn += fresh.Count(effect);
            EXPECT_EQ(drawn, name ? 1 : 0) << "setting " << c.setting << " distance " << c.distance;
            // A null name must not reach the count and message below.
            if (!name) continue;
            EXPECT_EQ(fresh.Count(name), 1) << name;
            fresh.Run(c.lifetime - 0.1f);
            EXPECT_EQ(fresh.Count(name), 1) << name;
            fresh.Run(0.2f);
            // At 0.1 s past the lifetime the small effect and the Hit effect are gone, but Body
            // and Headshot must still be there: for those two the 2.0 is a lower bound, not the
            // end.
            EXPECT_EQ(fresh.Count(name), name == std::string("BloodEffectsHit") || c.setting == 1 ? 0 : 1)
                << name;
        }
    }
}

TEST_F(ShotEffectsTest, BloodSettingIsReadFromTheProfile) {
    scene.profile.settingBloodEffect = 0;
    effects().LoadBloodSetting();
    EXPECT_EQ(effects().showBloodEffect, 0);
    // A local shot one unit away is never culled by distance, so only the setting can suppress it.
    effects().DrawBloodEffectHeadshot({0, 0, 1}, {0, 0, -1}, true);
    EXPECT_EQ(scene.Count("BloodEffectsHeadshot"), 0);
    scene.profile.settingBloodEffect = 1;
    effects().LoadBloodSetting();
    EXPECT_EQ(effects().showBloodEffect, 1);
}

TEST_F(ShotEffectsTest, BulletLaunchTurnsBySpreadAndReturnsItsLine) {
    // The spread is in degrees. Ten about the y axis turn +z towards +x, giving a line of about
    // (0.174, 0, 0.985).
    const Vector3 line = effects().DrawbBulletFPS({0, 1, 0}, {0, 0, 1}, 100, {0, 10, 0});
    EXPECT_NEAR(line.x, std::sin(10 * kDegreesToRadians), 1e-4f);
    EXPECT_NEAR(line.z, std::cos(10 * kDegreesToRadians), 1e-4f);
    GameObject* bullet = scene.engine.Find("OwnBullet");
    ASSERT_NE(bullet, nullptr);
    // No frame has run since the launch, so this is the starting velocity, about (17.4, 0, 98.5).
    const Vector3 velocity = bullet->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(velocity.x, line.x * 100, 1e-2f);
    EXPECT_NEAR(velocity.z, line.z * 100, 1e-2f);
}

TEST_F(ShotEffectsTest, MuzzleTriggersTheCrosshairAndOtherMuzzlesAreCulled) {
    Animator* crosshair = scene.engine.CreateGameObject("CrossHair").AddComponent<Animator>();
    effects().CrossHairAni = crosshair;
    effects().DrawBulletMuzzleEffect({0, 0, 50}, {0, 0, 1});
    EXPECT_TRUE(crosshair->IsTriggerSet("IsFire"));
    EXPECT_EQ(scene.Count("BulletMuzzleEffect"), 1) << "own muzzles are never culled";
    // These two straddle the 12 unit limit, so exactly one of them is drawn.
    effects().DrawTPSBulletMuzzleEffect({0, 0, 11.9f}, {0, 0, 1});
    effects().DrawTPSBulletMuzzleEffect({0, 0, 12.1f}, {0, 0, 1});
    EXPECT_EQ(scene.Count("TPSBulletMuzzleEffect"), 1);
    // Still one trigger after three muzzle effects: other players' muzzles leave the crosshair
    // alone.
    EXPECT_EQ(crosshair->TriggerCount("IsFire"), 1);
    scene.Run(2.1f);
    EXPECT_EQ(scene.Count("BulletMuzzleEffect") + scene.Count("TPSBulletMuzzleEffect"), 0);
}

TEST_F(ShotEffectsTest, CasesFlyOutAlongTheCasePointAndFlagsStandUpright) {
    effects().DrawShellBulletEffect({0, 5, 0}, {1, 0, 0});
    GameObject* shell = scene.engine.Find("ShellBulletEffect");
    ASSERT_NE(shell, nullptr);
    EXPECT_NEAR(shell->transform().right().x, 1.0f, 1e-4f);
    const Vector3 velocity = shell->GetComponent<Rigidbody>()->velocity();
    // Both speeds are checked as minimums: at least 1.0 along x and 1.5 upwards.
    EXPECT_GE(velocity.x, 0.5f + 0.5f);  // along the case point plus the sideways kick
    EXPECT_GE(velocity.y, 1.5f);
    scene.Run(1.1f);
    EXPECT_EQ(scene.engine.Find("ShellBulletEffect"), nullptr);

    // The given direction points backwards, yet the flag keeps the identity rotation, so the
    // direction does not turn it.
    effects().DrawFlagEffect({1, 2, 3}, {0, 0, -1});
    EXPECT_EQ(scene.engine.Find("FlagEffect")->transform().rotation(), Quaternion::Identity());
}

}  // namespace
}  // namespace sf::test
