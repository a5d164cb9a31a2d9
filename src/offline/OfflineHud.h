// The on-screen side of an offline mission: the match HUD ("UI/Match/MatchHud")
// built as the mission's UIMain, its controls placed from the stored control
// layout (the offline ones: the bottom row and the hp bar), the canvas scaled by
// height on screens wider than 1.8:1 and by width otherwise, and the widgets an
// offline mission has no use for (chat, minimap, coin counter, ammo box, match
// clock) hidden. Its widgets take the names the offline controller looks for:
// "imgHpBar", "imgBloodSplatter", "imgHitDirection", "PanelSniper", "txtBulletLeft".
#pragma once

namespace sf {

class Engine;
class GameObject;

inline constexpr const char* kOfflineHudTemplate = "UI/Match/MatchHud";

// Builds the HUD once (a scene that has a "UIMain" keeps it); null when the
// templates have no HUD.
GameObject* BuildOfflineHud(Engine& engine);

}  // namespace sf
