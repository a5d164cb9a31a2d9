/*
 * Keeps one value within its range. Setters, range changes and pointer input all end in Change(),
 * which constrains the value, stops if nothing changed, and stores it before running
 * onValueChanged, so handlers already read the new value. The pointer path goes through a 0..1
 * fraction first.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sf {

void Slider::SetRange(float minValue, float maxValue) {
    if (!std::isfinite(minValue) || !std::isfinite(maxValue)) {
        LogError("Slider of '" + gameObject().name() + "': range must be finite");
        return;
    }
    minimum = std::min(minValue, maxValue);
    maximum = std::max(minValue, maxValue);
    // Passes the current value through the new range: 8 in a new range of 0 to 5 becomes 5 and
    // notifies, while 3 stays silent.
    Change(valueNow, true);
}

void Slider::SetWholeNumbers(bool whole) {
    isWholeNumbers = whole;
    Change(valueNow, true);
}

float Slider::Constrain(float value) const {
    float constrained = std::clamp(value, minimum, maximum);
    // Halves go to the even neighbour, as every rounding in the game does.
    if (isWholeNumbers) constrained = std::nearbyint(constrained);
    return constrained;
}

void Slider::Change(float value, bool notify) {
    // NaN would pass the clamp and, being unequal to itself, count as a change each time. Infinity
    // is accepted and clamps to an end.
    if (std::isnan(value)) {
        LogError("Slider of '" + gameObject().name() + "': value is not a number");
        return;
    }
    const float constrained = Constrain(value);
    if (constrained == valueNow) return;
    valueNow = constrained;
    if (notify) onValueChanged.Invoke(valueNow);
}

void Slider::SetValue(float value) { Change(value, true); }

void Slider::SetValueWithoutNotify(float value) { Change(value, false); }

float Slider::normalizedValue() const {
    // Equal ends give 0 instead of a division by zero.
    return maximum > minimum ? (valueNow - minimum) / (maximum - minimum) : 0.0f;
}

void Slider::SetNormalizedValue(float normalized) {
    if (std::isnan(normalized)) return;
    SetValue(minimum + (maximum - minimum) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::SetFromPointer(const PointerEvent& event) {
    if (!IsInteractable()) return;
    const RectTransform* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    const UiRect area = rect->rect();
    const Vector2 size = area.size();
    // For a width of 200 starting at x 100, a pointer at 150 gives 0.25. A pointer past an end
    // gives a fraction outside 0..1, which SetNormalizedValue() clamps, so the drag holds at that
    // end.
    const float along = direction == SliderDirection::LeftToRight
                            ? (size.x > 0 ? (event.position.x - area.min.x) / size.x : 0)
                            : (size.y > 0 ? (event.position.y - area.min.y) / size.y : 0);
    SetNormalizedValue(along);
}

}  // namespace sf
