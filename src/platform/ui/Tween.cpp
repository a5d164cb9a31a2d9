/*
 * Runs each animation as a component on the object it animates. The factories take the current
 * value as the starting point and call Start(), which replaces a tween of the same property;
 * Update() then advances the time and Apply() writes the eased value to the RectTransform,
 * Transform or Image. Both the natural end and an early stop go through Kill(), which acts once
 * and removes the component.
 */
#include "platform/ui/Tween.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sf {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The two halves meet at t = 0.5, where both give 0.5.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            // Overshoots by about 10 % before settling, for pop-in panels.
            constexpr float kOvershoot = 1.70158f;
            const float u = t - 1;
            // Gives 0 at t = 0 and 1 at t = 1, rising above 1 in between.
            return 1 + u * u * ((kOvershoot + 1) * u + kOvershoot);
        }
    }
    return t;
}

Tween::Tween(Property property, Vector3 from, Vector3 to, float seconds, Ease ease)
    : propertyValue(property), from(from), to(to), seconds(seconds), ease(ease) {}

Tween* Tween::Start(GameObject& target, Property property, Vector3 from, Vector3 to, float seconds,
                    Ease ease) {
    if (!std::isfinite(seconds) || seconds < 0 || !to.IsFinite()) {
        LogError("Tween on '" + target.name() + "': needs a finite target and a duration of at least 0");
        return nullptr;
    }
    for (Tween* running : target.GetComponents<Tween>()) {
        // The replaced tween stops where it is, without onComplete. Tweens of other properties
        // keep running, so a panel can move and fade together.
        if (running->propertyValue == property) running->Kill();
    }
    Tween* tween = target.AddComponent<Tween>(property, from, to, seconds, ease);
    // A zero duration sets the end value before Start() returns.
    if (tween && seconds == 0) tween->Kill(true);
    return tween;
}

Tween* Tween::MoveAnchored(RectTransform& target, Vector2 to, float seconds, Ease ease) {
    const Vector2 from = target.anchoredPosition();
    return Start(target.gameObject(), Property::AnchoredPosition, {from.x, from.y, 0}, {to.x, to.y, 0},
                 seconds, ease);
}

Tween* Tween::ScaleTo(GameObject& target, Vector3 to, float seconds, Ease ease) {
    return Start(target, Property::Scale, target.transform().localScale(), to, seconds, ease);
}

Tween* Tween::FadeTo(Image& target, float alpha, float seconds, Ease ease) {
    // Alpha travels in x alone; Apply() reads it back from there.
    return Start(target.gameObject(), Property::Alpha, {target.color.a, 0, 0}, {alpha, 0, 0}, seconds, ease);
}

void Tween::Apply(float t) {
    const Vector3 value = Lerp(from, to, Evaluate(ease, t));
    switch (propertyValue) {
        case Property::AnchoredPosition:
            if (auto* rect = GetComponent<RectTransform>()) rect->SetAnchoredPosition({value.x, value.y});
            break;
        case Property::Scale:
            transform().SetLocalScale(value);
            break;
        case Property::Alpha:
            // OutBack can pass the target and FadeTo() does not check its alpha, so the range is
            // enforced here.
            if (auto* image = GetComponent<Image>()) image->color.a = std::clamp(value.x, 0.0f, 1.0f);
            break;
    }
}

void Tween::Update() {
    if (isFinished) return;
    elapsed += ignoreTimeScale ? engine().time().unscaledDeltaTime : engine().time().deltaTime;
    // Below this test seconds is above 0, so the division holds. With 0.25 seconds and steps of
    // 0.1, the fractions are 0.4, 0.8 and then exactly 1 through Kill(), whatever the last step's
    // length.
    if (elapsed < seconds) {
        Apply(elapsed / seconds);
        return;
    }
    Kill(true);
}

void Tween::Kill(bool complete) {
    if (isFinished) return;
    // Set before onComplete, because a handler may start a new tween of this property, and Start()
    // would then call Kill() on this one again.
    isFinished = true;
    if (complete) {
        Apply(1);
        onComplete.Invoke();
    }
    // Removes only this component, not the object, and only after the handlers have run.
    engine().Destroy(*this);
}

}  // namespace sf
