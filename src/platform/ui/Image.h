// A picture on a widget (imgExpProgress and the like): a sprite by name, a
// tint, and a fill amount from 0 (nothing shown) to 1 (all shown) for bars and
// radial timers. With raycastTarget it blocks pointers to widgets beneath it.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace sf {

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    float fillAmount() const { return fillAmountValue; }
    // Clamped to 0..1; a value that is not a number is refused with a logged error.
    void SetFillAmount(float amount);

    std::string sprite;
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;

private:
    float fillAmountValue = 1;
};

}  // namespace sf
