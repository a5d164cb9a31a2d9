// A value between minValue and maxValue (sound volume, look sensitivity),
// optionally whole numbers only. Dragging along it sets the value from the
// pointer position; onValueChanged runs only when the value really changes.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sf {

enum class SliderDirection { LeftToRight, BottomToTop };

class Slider : public Selectable {
public:
    UiEvent<float> onValueChanged;

    float minValue() const { return minimum; }
    float maxValue() const { return maximum; }
    // Sets both ends (swapped if given the wrong way round) and clamps the value into them.
    void SetRange(float minValue, float maxValue);
    bool wholeNumbers() const { return isWholeNumbers; }
    void SetWholeNumbers(bool whole);

    float value() const { return valueNow; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    SliderDirection direction = SliderDirection::LeftToRight;

    void OnPointerDown(const PointerEvent& event) override { SetFromPointer(event); }
    void OnDrag(const PointerEvent& event) override { SetFromPointer(event); }

private:
    float Constrain(float value) const;
    void Change(float value, bool notify);
    void SetFromPointer(const PointerEvent& event);

    float minimum = 0;
    float maximum = 1;
    bool isWholeNumbers = false;
    float valueNow = 0;
};

}  // namespace sf
