/*
 * Runs tweens on engine objects with small fixed steps and checks their values, completion and
 * lifetime. Setting the time scale to zero partway separates tweens that follow scaled time from
 * those that ignore it. The easing curves are then checked on their own.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Tween.h"

namespace sf {
namespace {

TEST(TweenTest, MovesOnScaledTimeCompletesOnceAndRemovesItself) {
    Engine engine;
    GameObject& panel = engine.CreateGameObject("PanelReward");
    auto* rect = panel.AddComponent<RectTransform>();
    int completed = 0;
    Tween* move = Tween::MoveAnchored(*rect, {100, 0}, 1.0f, Ease::Linear);
    ASSERT_NE(move, nullptr);
    move->onComplete.AddListener([&] { ++completed; });
    engine.RunFor(0.5f, 0.1f);
    EXPECT_NEAR(rect->anchoredPosition().x, 50, 1e-3);
    engine.SetTimeScale(0);
    engine.RunFor(1.0f, 0.1f);
    EXPECT_NEAR(rect->anchoredPosition().x, 50, 1e-3);
    engine.SetTimeScale(1);
    // Only 0.5 s of the tween remain, so the extra half second shows that it stops at the target
    // and completes just once.
    engine.RunFor(1.0f, 0.1f);
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{100, 0}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(panel.GetComponent<Tween>(), nullptr);
}

TEST(TweenTest, ANewTweenOfTheSamePropertyReplacesTheRunningOne) {
    Engine engine;
    GameObject& icon = engine.CreateGameObject("rectIconCoin");
    auto* image = icon.AddComponent<Image>();
    int firstCompleted = 0;
    Tween::ScaleTo(icon, {2, 2, 2}, 1)->onComplete.AddListener([&] { ++firstCompleted; });
    Tween::FadeTo(*image, 0, 0.2f);
    engine.StepFrame(0.1f);
    // Takes over the scale from the unfinished one-second tween, whose onComplete must then stay
    // silent. The fade drives another property and is left alone.
    Tween* again = Tween::ScaleTo(icon, {1, 1, 1}, 0.2f);
    again->ignoreTimeScale = true;
    engine.SetTimeScale(0);
    engine.RunFor(0.5f, 0.1f);
    EXPECT_EQ(firstCompleted, 0);
    EXPECT_FLOAT_EQ(icon.transform().localScale().x, 1);
    EXPECT_GT(image->color.a, 0);  // the fade follows scaled time and is held
    // A negative duration creates no tween, so the result can be null.
    EXPECT_EQ(Tween::ScaleTo(icon, {1, 1, 1}, -1), nullptr);
}

TEST(TweenTest, EasingsStartAtZeroAndEndAtOne) {
    for (const Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack}) {
        EXPECT_NEAR(Evaluate(ease, 0), 0, 1e-6);
        EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-6);
    }
    // OutBack passes its target before settling, so eased values are not confined to 0 to 1.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);
}

}  // namespace
}  // namespace sf
