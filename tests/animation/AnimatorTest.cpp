/*
 * Checks the animator without a controller, and the simpler clip player beside it. The animator
 * tests need no engine, since parameters, triggers, states and layer weights change at once when
 * set. The clip player is advanced by engine frames, so its test makes an object and steps time.
 * Refused calls are counted through a log capture and must leave the earlier values alone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

TEST(AnimatorTest, ParametersKeepTheirTypeAndUnknownOnesReadAsZero) {
    Animator animator;
    animator.SetBool("IsRun", true);
    animator.SetFloat("Speed", 0.5f);
    animator.SetInteger("WeaponType", 2);
    EXPECT_TRUE(animator.GetBool("IsRun"));
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.5f);
    EXPECT_EQ(animator.GetInteger("WeaponType"), 2);
    EXPECT_FALSE(animator.GetBool("Missing"));
    // Nothing is converted: the stored 0.5 belongs to a float, so an integer read gives the
    // default.
    EXPECT_EQ(animator.GetInteger("Speed"), 0) << "read under another type";

    LogCapture capture;
    animator.SetInteger("IsRun", 3);
    animator.SetFloat("Speed", std::numeric_limits<float>::quiet_NaN());
    // One error for writing an integer to a bool, one for the NaN. Both old values survive, as the
    // next checks show.
    EXPECT_EQ(capture.Errors().size(), 2u);
    EXPECT_TRUE(animator.GetBool("IsRun"));
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.5f);
}

TEST(AnimatorTest, TriggerStaysSetUntilConsumedAndCountsEverySet) {
    Animator animator;
    animator.SetTrigger("IsFire");
    animator.SetTrigger("IsFire");
    EXPECT_TRUE(animator.IsTriggerSet("IsFire"));
    EXPECT_TRUE(animator.ConsumeTrigger("IsFire"));
    EXPECT_FALSE(animator.ConsumeTrigger("IsFire"));
    animator.SetTrigger("IsFire");
    animator.ResetTrigger("IsFire");
    EXPECT_FALSE(animator.IsTriggerSet("IsFire"));
    // The count covers calls to SetTrigger, including the second one made while the trigger was
    // already set. Consuming and resetting do not lower it.
    EXPECT_EQ(animator.TriggerCount("IsFire"), 3);
}

TEST(AnimatorTest, StatesAndWeightsPerLayer) {
    Animator animator;
    animator.Play("Rifle_Death_3");
    animator.Play("Aim", 1);
    EXPECT_EQ(animator.CurrentState(), "Rifle_Death_3");
    EXPECT_EQ(animator.CurrentState(1), "Aim");
    EXPECT_EQ(animator.CurrentState(2), "");
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(1), 0.0f);
    // Weights are limited to 1, and the base layer stays at full weight whatever is asked of it.
    animator.SetLayerWeight(1, 2.0f);
    animator.SetLayerWeight(0, 0.0f);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(1), 1.0f);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(0), 1.0f);

    LogCapture capture;
    animator.Play("Aim", 99);
    EXPECT_EQ(capture.Errors().size(), 1u);
    for (int i = 0; i < 40; ++i) animator.Play("Idle");
    // Forty more plays overflow the history, which stays at its fixed length.
    EXPECT_EQ(animator.PlayedStates().size(), Animator::kHistoryLength);
}

TEST(AnimationTest, ClipPlaysAtItsSpeedAndStopsAtItsEnd) {
    Engine engine;
    GameObject& weapon = engine.CreateGameObject("weapon");
    Animation* ani = weapon.AddComponent<Animation>();
    // The first clip added becomes the default, which Play without a name uses below. The last
    // value makes it loop; Fire leaves it out and stops at its end.
    ani->AddClip({"Idle", 1, true});
    ani->AddClip({"Fire", 0.5f});
    EXPECT_EQ(ani->DefaultClip(), "Idle");

    ASSERT_TRUE(ani->Play("Fire", 2));
    engine.StepFrame(0.1f);
    EXPECT_TRUE(ani->IsPlaying("Fire"));
    EXPECT_NEAR(ani->PlayingTime(), 0.2f, 1e-4f);
    engine.RunFor(0.2f, 0.1f);
    EXPECT_FALSE(ani->IsPlaying()) << "0.5 s clip at speed 2 ends after 0.25 s";

    ASSERT_TRUE(ani->Play());
    engine.RunFor(3, 0.1f);
    EXPECT_TRUE(ani->IsPlaying("Idle")) << "looping clips go on";

    LogCapture capture;
    EXPECT_FALSE(ani->Play("Reload"));
    EXPECT_FALSE(ani->Play("Fire", -1));
    EXPECT_EQ(capture.Errors().size(), 2u);
    // Only the plays that started are recorded; the unknown clip and the negative speed are not.
    EXPECT_EQ(ani->PlayedClips(), (std::vector<std::string>{"Fire", "Idle"}));
}

}  // namespace
}  // namespace sf
