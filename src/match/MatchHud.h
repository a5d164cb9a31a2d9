// The on-screen side of an online match beside its GameController: it builds
// the HUD panel ("UI/Match/MatchHud") when the data has it, places the
// controls from the stored layout, and each frame moves the minimap under
// the player (dots every 0.07 s), shows the chat box with its short-lived
// lines and the ammo counters with the emergency ammo box. Every widget is
// found by name through the controller's MatchUi, so a missing one is skipped.
// The on-screen buttons and joystick feed the touch controls, which become the
// local player's input on devices without a keyboard and mouse source; the
// fingers of each frame come from the platform's pointer input. It also sets
// up the display for the quality setting, draws a name plate over every remote
// body and runs the in-match settings panel.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "combat/TouchControls.h"
#include "match/AmmoCounters.h"
#include "match/ButtonCooldown.h"
#include "match/ChatBox.h"
#include "match/MiniMap.h"
#include "match/SniperScope.h"
#include "platform/engine/Component.h"

namespace sf {

class GameController;
class Joystick;
class RectTransform;

class MatchHud : public Component {
public:
    static constexpr const char* kPanelTemplate = "UI/Match/MatchHud";
    // The victory and defeat panels, built with the HUD (hidden until the end).
    static constexpr const char* kResultTemplate = "UI/Match/MatchResult";
    // The team battle's start panel ("PanelStartBattle" with "btnStartBattle").
    static constexpr const char* kStartTemplate = "UI/Match/StartBattle";
    // Shown while the local player is dead: "UIPanelKilled" with the respawn countdown "TxtCountDownRespaw".
    static constexpr const char* kKilledTemplate = "UI/Match/Killed";
    static constexpr const char* kNamePlateTemplate = "UI/Match/NamePlate";
    // Plates farther than this from the camera are not drawn.
    static constexpr float kNamePlateReach = 60;

    void Start() override;
    void Update() override;

    // The ammo box button: the rifle gets 20/130 and the box goes.
    void OnClickResecureBulletBox();
    // Places the controls again (settings close).
    void LoadControlUISetting();
    // The pause panel's settings button and the settings panel's close button.
    void OnClickOpenSetting();
    void OnClickHideSetting();
    // The render resolution for the quality setting; the look sensitivity follows its height.
    void ApplyDisplaySetup();
    float CurrentHeight() const { return currentHeight; }

    // Touches of this frame (the device layer or a test hands them in).
    void FeedTouches(const std::vector<Touch>& touches) { touch.UpdateTouches(touches); }
    TouchControls& touchControls() { return touch; }
    const ButtonCooldown& restoreHpButton() const { return restoreHpCooldown; }

    const MiniMap& miniMap() const { return miniMapValue; }
    const ChatBox& chatBox() const { return chat; }
    const AmmoCounters& ammoCounters() const { return ammo; }
    // The plate widget drawn for a remote body's view id, or null.
    GameObject* NamePlateWidget(std::int32_t viewId) const;
    AmmoCounters& ammoCounters() { return ammo; }

private:
    RectTransform* FindRect(const std::string& name);
    void UpdateMiniMap(GameController& controller);
    void UpdateChat(GameController& controller);
    void UpdateAmmo(GameController& controller);
    void BindTouchControls();
    void MoveJoystickKnob(const Joystick& stick, Vector2 deflection);
    void UpdateCooldowns(GameController& controller);
    void ShowCooldown(const ButtonCooldown& cooldown, const std::string& button, const std::string& background);
    void useRestoreHp();
    // The scope button: opens or closes the scope.
    void ChangeToSniperZoom();
    void ApplyScope(GameController& controller);
    void UpdateTouchControls(GameController& controller);
    void UpdateNamePlates(GameController& controller);
    void BindSettingButtons();

    TouchControls touch;
    SniperScope scope;
    // The render height the look sensitivity is scaled by (720 until the display set-up runs).
    float currentHeight = 720;
    ButtonCooldown grenadeCooldown;
    ButtonCooldown restoreHpCooldown;
    std::int32_t restoreHpValue = 0;
    ObjectRef<Component> spawnedPlayer;
    ObjectRef<Component> touchedPlayer;
    MiniMap miniMapValue;
    ChatBox chat;
    AmmoCounters ammo;
    std::uint64_t chatLinesSeen = 0;
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> shownAmmo;
    std::array<RectTransform*, MiniMap::kDots> dotRects{};
    std::map<std::int32_t, ObjectRef<GameObject>> namePlates;
    std::int32_t appliedQuality = -1;
    std::int32_t shadowWhenOpened = 1;
};

}  // namespace sf
