// The settings widgets of the in-match settings panel: sound, music and look
// sensitivity sliders, automatic fire, shadows and blood toggles, and the three
// quality toggles. Opening shows the stored settings; every change is stored at
// once (sliders as whole numbers, halves to even). What a change does to the
// running match is applied when the panel closes (MatchHud::OnClickHideSetting).
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace sf {

class MatchSettingPanel : public Component {
public:
    // Quality codes of the low, normal and high toggles.
    static constexpr std::int32_t kQualityCodes[3] = {1, 0, 2};

    void Awake() override;
    // Shows the stored settings without storing anything.
    void ReadControls();

private:
    GameObject* Child(const char* name);
    bool isWired = false;
};

}  // namespace sf
