// The on-screen side of an offline mission: the match HUD ("UI/Match/MatchHud")
// built as the mission's UIMain, its controls placed from the stored control
// layout (the offline ones: the bottom row and the hp bar), the canvas scaled by
// height on screens wider than 1.8:1 and by width otherwise, and the widgets an
// offline mission has no use for (chat, minimap, coin counter, ammo box, match
// clock) hidden. Its widgets take the names the offline controller looks for:
// "imgHpBar", "imgBloodSplatter", "imgHitDirection", "PanelSniper", "txtBulletLeft".
// Its OfflineHudControls feed the buttons and the joystick to the offline
// touch controls (the grenade and restore-HP buttons with their items' cooldowns), which drive the player on
// devices without a keyboard and mouse source, looking at the sensitivity setting scaled to the screen's
// height.
#pragma once

#include <cstdint>
#include <vector>

#include "combat/TouchControls.h"
#include "match/ButtonCooldown.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class Engine;
class GameObject;
class RectTransform;

class OfflineHudControls : public Component {
public:
    void Start() override;
    void Update() override;

    // Touches of this frame (the device layer or a test hands them in).
    void FeedTouches(const std::vector<Touch>& touches) { touch.UpdateTouches(touches); }
    TouchControls& touchControls() { return touch; }
    const ButtonCooldown& grenadeButton() const { return grenadeCooldown; }

private:
    // The settings panel over the pause panel, or back.
    void ShowSettings(bool isOpen);
    void ShowCooldown(const ButtonCooldown& cooldown, const char* button, const char* background);

    TouchControls touch;
    ButtonCooldown grenadeCooldown;
    ButtonCooldown restoreHpCooldown;
    std::int32_t restoreHpValue = 0;
    ObjectRef<Component> touchedPlayer;
    // Children of the HUD's own object, so they live as long as this component.
    RectTransform* joystickRect = nullptr;
    RectTransform* fire2Rect = nullptr;
    GameObject* sniperPanel = nullptr;
};

inline constexpr const char* kOfflineHudTemplate = "UI/Match/MatchHud";
// What only an offline mission shows: the enemy bar "enemuHpBar" and "PanelReloadAd".
inline constexpr const char* kOfflineHudPartsTemplate = "UI/Offline/OfflineHudParts";
inline constexpr const char* kOfflineHudName = "OfflineHud";

// Builds the HUD once (a scene that has a "UIMain" keeps it); null when the
// templates have no HUD.
GameObject* BuildOfflineHud(Engine& engine);

}  // namespace sf
