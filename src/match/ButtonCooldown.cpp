#include "match/ButtonCooldown.h"

namespace sf {

void ButtonCooldown::Start() {
    if (!(cooldownTime > 0)) {
        fill = 1;
        isRunning = false;
        return;
    }
    ticks = 0;
    sinceTick = 0;
    fill = 0;
    isRunning = true;
}

bool ButtonCooldown::Update(float deltaTime) {
    if (!isRunning || !(deltaTime > 0)) return false;
    sinceTick += deltaTime;
    bool isChanged = false;
    // Ticks are counted, not summed, and frame times a rounding short of a tick count as one.
    constexpr float kSlack = 1e-5f;
    while (isRunning && sinceTick >= kTickSeconds - kSlack) {
        sinceTick -= kTickSeconds;
        ++ticks;
        const double percent = ticks * static_cast<double>(kTickSeconds) / cooldownTime;
        isChanged = true;
        if (percent >= 1 - 1e-6) {
            fill = 1;
            isRunning = false;
        } else {
            fill = static_cast<float>(percent);
        }
    }
    return isChanged;
}

}  // namespace sf
