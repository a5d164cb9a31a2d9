/*
 * Shifts the group once at start if the screen is wide enough: 2400 by 1080 (2.22) moves it, 1920
 * by 1080 (1.78) does not.
 */
#include "effects/AutoAlignTopLeft.h"

#include "platform/device/Device.h"
#include "platform/engine/Services.h"
#include "platform/ui/RectTransform.h"

namespace sf {
namespace {

constexpr float kWideScreenRatio = 1.9f;

}  // namespace

void AutoAlignTopLeft::Start() {
    if (!rectTopLeft || !Services::Has<Device>()) return;
    const Device* device = Services::Get<Device>();
    const ScreenSize screen = device ? device->GetScreenSize() : ScreenSize{};
    // An unknown or zero size leaves the layout alone and avoids dividing by zero.
    if (screen.width <= 0 || screen.height <= 0) return;
    if (static_cast<float>(screen.width) / static_cast<float>(screen.height) > kWideScreenRatio)
        rectTopLeft->SetAnchoredPosition({50, 0});
}

}  // namespace sf
