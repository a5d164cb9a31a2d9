// Small animations of widgets: move an anchored position, scale an object or
// fade an image to a target over a time with an easing curve, then run
// onComplete and remove themselves. They follow scaled time unless
// ignoreTimeScale is set (menus that animate while a match is paused). A new
// tween of the same property on the same object replaces the running one;
// destroying the object ends its tweens without onComplete.
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/ui/UiEvent.h"

namespace sf {

class GameObject;
class Image;
class RectTransform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };

// The eased fraction for a linear one in 0..1.
float Evaluate(Ease ease, float t);

class Tween : public Component {
public:
    enum class Property { AnchoredPosition, Scale, Alpha };

    static Tween* MoveAnchored(RectTransform& target, Vector2 to, float seconds, Ease ease = Ease::OutQuad);
    static Tween* ScaleTo(GameObject& target, Vector3 to, float seconds, Ease ease = Ease::OutQuad);
    static Tween* FadeTo(Image& target, float alpha, float seconds, Ease ease = Ease::Linear);

    Tween(Property property, Vector3 from, Vector3 to, float seconds, Ease ease);

    UiEvent<> onComplete;
    bool ignoreTimeScale = false;

    Property property() const { return propertyValue; }
    // Stops now; with complete, jumps to the end and runs onComplete first.
    void Kill(bool complete = false);

    void Update() override;

private:
    static Tween* Start(GameObject& target, Property property, Vector3 from, Vector3 to, float seconds,
                        Ease ease);
    void Apply(float t);

    Property propertyValue;
    Vector3 from;
    Vector3 to;
    float seconds;
    Ease ease;
    float elapsed = 0;
    bool isFinished = false;
};

}  // namespace sf
