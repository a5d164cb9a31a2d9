/*
 * Keeps an image's fill amount within range.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/engine/GameObject.h"

namespace sf {

void Image::SetFillAmount(float amount) {
    // Tested first because std::clamp would pass NaN through.
    if (std::isnan(amount)) {
        LogError("Image of '" + gameObject().name() + "': fill amount is not a number");
        return;
    }
    fillAmountValue = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace sf
