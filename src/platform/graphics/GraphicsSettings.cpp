/*
 * Passes two profile values to the registered settings, asking Has first because Get logs an error
 * when none is registered.
 */
#include "platform/graphics/GraphicsSettings.h"

#include "platform/engine/Services.h"

namespace sf {

void ApplyGraphicsSettings(std::int32_t settingQuality, std::int32_t settingShadow) {
    if (!Services::Has<GraphicsSettings>()) return;
    GraphicsSettings* settings = Services::Get<GraphicsSettings>();
    settings->SetQuality(settingQuality);
    settings->SetShadowOn(settingShadow == 1);
}

}  // namespace sf
