/*
 * Builds the controls of an offline mission from the match HUD's template and connects them to the
 * player. BuildOfflineHud creates the object, moves in the offline parts, places, hides and
 * renames widgets, and adds OfflineHudControls last. That component hooks up the buttons in Start;
 * in Update it refreshes cooldowns, touch areas and look sensitivity, and gives its touch controls
 * to the player when no PlayerInput service exists. Widgets are found by name, so the names in the
 * template, here and in the offline controller have to agree.
 */
#include "offline/OfflineHud.h"

#include <functional>
#include <string>
#include <utility>

#include "combat/FPSPlayerOfflineController.h"
#include "combat/HoldButton.h"
#include "match/ControlLayoutPlacement.h"
#include "match/DisplaySetup.h"
#include "match/MatchSettingPanel.h"
#include "match/SniperScope.h"
#include "offline/GameOfflineController.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/input/PlayerInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr const char* kOnlineOnly[] = {"btnShowChat",       "txtListChatMessage",   "MiniMapPanel",
                                       "txtUserCoin",       "btnResecureBulletBox", "txtTimeoutCountDown",
                                       "txtShortGunBullet", "txtSniperBullet",   "TxtClockCountDown"};

// The match HUD's names and the offline controller's for the same widgets.
constexpr std::pair<const char*, const char*> kOfflineNames[] = {{"imgUserHpBar", "imgHpBar"},
                                                                 {"BloodOverlay", "imgBloodSplatter"},
                                                                 {"bloodDirection", "imgHitDirection"},
                                                                 {"SniperZoomUI", "PanelSniper"},
                                                                 {"txtRifleBullet", "txtBulletLeft"}};

// A widget anywhere below the HUD's root.
GameObject* FindUnder(GameObject& root, const std::string& name) {
    // Depth first, starting with the root itself, so of several widgets with one name the first in
    // child order wins. Whether a widget is active is not checked, which lets hidden panels be
    // found and opened.
    if (root.name() == name) return &root;
    for (std::size_t i = 0; i < root.transform().childCount(); ++i) {
        if (GameObject* found = FindUnder(root.transform().GetChild(i)->gameObject(), name)) return found;
    }
    return nullptr;
}

// The enemy bar goes with the playing widgets; the reload-ad panel over everything.
void AddOfflineParts(Engine& engine, GameObject& hud) {
    // The parts are optional: without their template the HUD is still built, just without the
    // enemy bar and the reload-ad panel.
    if (!engine.templates().Contains(kOfflineHudPartsTemplate)) return;
    GameObject* parts = engine.Instantiate(kOfflineHudPartsTemplate, {}, Quaternion::Identity());
    if (!parts) return;
    GameObject* playing = FindUnder(hud, "UIMain");
    const std::pair<const char*, GameObject*> moves[] = {{"EnemyBar", playing ? playing : &hud},
                                                         {"PanelReloadAd", &hud}};
    for (const auto& [name, parent] : moves) {
        if (GameObject* part = FindUnder(*parts, name)) part->transform().SetParent(&parent->transform(), false);
    }
    // Comes after the moves, because whatever still hangs below the container goes with it.
    engine.Destroy(*parts);
}

}  // namespace

GameObject* BuildOfflineHud(Engine& engine) {
    // A scene's own "UIMain" is returned untouched: no layout, renaming or OfflineHudControls is
    // applied to it. The result is then that widget itself, while a newly built HUD returns the
    // root above its "UIMain".
    if (GameObject* existing = engine.Find("UIMain", true)) return existing;
    if (!engine.templates().Contains(kOfflineHudTemplate)) return nullptr;
    GameObject* hud = engine.Instantiate(kOfflineHudTemplate, {}, Quaternion::Identity());
    if (!hud) return nullptr;
    // The root holds the pause, settings and reload-ad panels beside "UIMain", which the
    // controller hides on pause and at the end.
    hud->SetName(kOfflineHudName);
    AddOfflineParts(engine, *hud);

    if (Canvas* canvas = hud->GetComponent<Canvas>()) {
        const Device* device = Services::Has<Device>() ? Services::Get<Device>() : nullptr;
        // Without a device the screen counts as 1334 by 750, a ratio of about 1.78, which is under
        // the 1.8 limit and so scales by width.
        const ScreenSize screen = device ? device->GetScreenSize() : ScreenSize{1334, 750};
        const bool byHeight =
            DisplaySetup::ScalesByHeight(static_cast<float>(screen.width), static_cast<float>(screen.height));
        canvas->SetReferenceResolution(canvas->referenceResolution(), byHeight ? 1.0f : 0.0f);
    }
    // Has to run before the renaming below, since the layout's widgets are looked up by the
    // template's names; "imgUserHpBar", for one, could no longer be found afterwards.
    if (GameMaster::staticScript) {
        ApplyControlLayout(GameMaster::SettingControlLayout(), OfflineControlWidgets(),
                           [hud](const std::string& name) -> RectTransform* {
                               GameObject* widget = FindUnder(*hud, name);
                               return widget ? widget->GetComponent<RectTransform>() : nullptr;
                           });
    }
    for (const char* name : kOnlineOnly) {
        if (GameObject* widget = FindUnder(*hud, name)) widget->SetActive(false);
    }
    // Must be done before OfflineHudControls starts, which looks for "PanelSniper" and not for
    // "SniperZoomUI".
    for (const auto& [from, to] : kOfflineNames) {
        if (GameObject* widget = FindUnder(*hud, from)) widget->SetName(to);
    }
    hud->AddComponent<OfflineHudControls>();
    return hud;
}

// Connects the widgets by name. The listeners capture this component and its own object, and a
// widget that is absent is passed over, so a reduced HUD still works with the buttons it has.
void OfflineHudControls::Start() {
    GameObject& hud = gameObject();
    const auto tap = [&hud](const char* name, std::function<void()> action) {
        GameObject* object = FindUnder(hud, name);
        if (Button* button = object ? object->GetComponent<Button>() : nullptr)
            button->onClick.AddListener(std::move(action));
    };
    tap("btnReload", [this] { touch.OnClickReload(); });
    // The controller is looked up at the press, not now, so it may be created after the HUD or be
    // gone again; a press without one does nothing.
    const auto controller = [](void (GameOfflineController::*action)()) {
        return [action] {
            if (GameOfflineController* live = GameOfflineController::staticScript) (live->*action)();
        };
    };
    tap("btnPause", controller(&GameOfflineController::OnClickPause));
    tap("btnContinue", controller(&GameOfflineController::OnClickContinue));
    tap("btnExitGame", controller(&GameOfflineController::OnClickExit));
    tap("btnOpenSetting", [this] { ShowSettings(true); });
    tap("btnCloseSetting", [this] { ShowSettings(false); });
    // No ad to watch: the panel only closes.
    tap("btnCloseReloadAd", [&hud] {
        if (GameObject* panel = FindUnder(hud, "PanelReloadAd")) panel->SetActive(false);
    });
    tap("btnJump", [this] { touch.OnClickJumpUp(); });
    // The grenade's cooldown is the equipped grenade's at its level; the restore button
    // heals by the equipped restore item, or is hidden without one.
    if (GameMaster::staticScript) {
        // An id of 0 or below counts as nothing equipped; the grenade's cooldown then keeps its
        // default time.
        if (const std::int32_t grenade = GameMaster::ItemIdGrenadeInUser(); grenade > 0)
            grenadeCooldown.SetCooldownTime(static_cast<float>(
                GameMaster::GetItemInfo(grenade, GameMaster::CheckItemLevel(grenade)).Cooldown));
        if (const std::int32_t restore = GameMaster::ItemIdRestoreInUser(); restore > 0) {
            const Item item = GameMaster::GetItemInfo(restore, GameMaster::CheckItemLevel(restore));
            restoreHpCooldown.SetCooldownTime(static_cast<float>(item.Cooldown));
            restoreHpValue = item.RestoreHp;
        }
    }
    // This also hides the button when there is no GameMaster or the equipped item heals nothing,
    // as restoreHpValue is 0 or less in those cases too.
    for (const char* name : {"btnRestoreHp", "imgRestoreHpCooldownBG"}) {
        if (GameObject* object = FindUnder(hud, name); object && restoreHpValue <= 0)
            object->SetActive(false);
    }
    tap("btnGrenade", [this] {
        if (!grenadeCooldown.IsReady()) return;
        touch.OnClickUseGrenade();
        // Started before it is shown, because ShowCooldown reads the fill and readiness from it;
        // the other way round the button would be drawn in its state from before the press.
        grenadeCooldown.Start();
        ShowCooldown(grenadeCooldown, "btnGrenade", "imgGrenadeCooldownBG");
    });
    tap("btnRestoreHp", [this] {
        GameOfflineController* controller = GameOfflineController::staticScript;
        FPSPlayerOfflineController* player = controller ? controller->PlayerBody() : nullptr;
        // Checked before anything is spent, so a press without a player body does not start the
        // cooldown.
        if (!player || !restoreHpCooldown.IsReady() || restoreHpValue <= 0) return;
        player->RestoreHp(restoreHpValue);
        restoreHpCooldown.Start();
        ShowCooldown(restoreHpCooldown, "btnRestoreHp", "imgRestoreHpCooldownBG");
    });
    // The two move buttons take turns: pressing one hides it and shows the other. They are swapped
    // only when both exist, so a HUD with just one of them never loses it.
    GameObject* down = FindUnder(hud, "btnDownMove");
    GameObject* up = FindUnder(hud, "btnUpMove");
    tap("btnDownMove", [this, down, up] {
        touch.OnClickChangeMoveDownState();
        if (down && up) {
            down->SetActive(false);
            up->SetActive(true);
        }
    });
    tap("btnUpMove", [this, down, up] {
        touch.OnClickChangeMoveUpState();
        if (down && up) {
            down->SetActive(true);
            up->SetActive(false);
        }
    });
    // The fire buttons are held, not tapped.
    for (const char* name : {"BtnFire", "BtnFire2"}) {
        GameObject* object = FindUnder(hud, name);
        if (!object) continue;
        // The plain button is switched off so that only HoldButton answers the finger, with
        // separate events for press and release.
        if (Button* plain = object->GetComponent<Button>()) plain->SetEnabled(false);
        HoldButton* hold = object->GetComponent<HoldButton>();
        if (!hold) hold = object->AddComponent<HoldButton>();
        hold->onPressed.AddListener([this] { touch.OnClickFire(); });
        hold->onReleased.AddListener([this] { touch.OnReleaseFire(); });
    }
    if (GameObject* object = FindUnder(hud, "Joystick")) {
        joystickRect = object->GetComponent<RectTransform>();
        Joystick* stick = object->GetComponent<Joystick>();
        if (!stick) stick = object->AddComponent<Joystick>();
        stick->onValueChanged.AddListener([this](Vector2 value) { touch.HandleJoystick(value); });
        stick->onReleased.AddListener([this] { touch.EndMoveJoyStick(0); });
    }
    // Kept as pointers because Update needs them every frame, which saves a search through the
    // widget tree each time.
    if (GameObject* object = FindUnder(hud, "BtnFire2")) fire2Rect = object->GetComponent<RectTransform>();
    sniperPanel = FindUnder(hud, "PanelSniper");
}

// Settings and pause panel replace each other: opening one hides the other. Opening refreshes the
// panel's controls, closing applies the changes. Without a settings panel nothing happens, not
// even the click sound, and the pause panel stays as it is.
void OfflineHudControls::ShowSettings(bool isOpen) {
    GameObject* panel = FindUnder(gameObject(), "PanelSetting");
    GameObject* pause = FindUnder(gameObject(), "PanelGamePause");
    if (!panel) return;
    if (GameMaster::staticScript) GameMaster::PlaySoundClick();
    panel->SetActive(isOpen);
    if (pause) pause->SetActive(!isOpen);
    if (isOpen) {
        // The component is added at the first opening if the template lacks it and reused later,
        // but ReadControls runs at every opening.
        MatchSettingPanel* widgets = panel->GetComponent<MatchSettingPanel>();
        if (!widgets) widgets = panel->AddComponent<MatchSettingPanel>();
        widgets->ReadControls();
        return;
    }
    // What changed applies from here on; the sensitivity is read every frame.
    if (GameOfflineController* controller = GameOfflineController::staticScript) controller->ApplySettings();
    // Only a stored value of exactly 1 turns auto shot on; without a GameMaster it is turned off.
    touch.SetIsAutoShot(GameMaster::staticScript && GameMaster::SettingAutoShot() == 1);
}

// Draws one cooldown on its button and on the background image, which are looked up separately, so
// either may be absent. The button is also made unpressable until the cooldown is ready, in
// addition to the check in its listener.
void OfflineHudControls::ShowCooldown(const ButtonCooldown& cooldown, const char* button,
                                      const char* background) {
    if (GameObject* object = FindUnder(gameObject(), button)) {
        if (Image* image = object->GetComponent<Image>()) image->SetFillAmount(cooldown.Fill());
        if (Button* press = object->GetComponent<Button>()) press->interactable = cooldown.IsReady();
    }
    if (GameObject* object = FindUnder(gameObject(), background)) {
        if (Image* image = object->GetComponent<Image>()) image->SetFillAmount(cooldown.BackgroundFill());
    }
}

void OfflineHudControls::Update() {
    const float deltaTime = engine().time().deltaTime;
    // Redrawn only when the cooldown's Update returns true, which avoids the searches by name in
    // the other frames.
    if (grenadeCooldown.Update(deltaTime))
        ShowCooldown(grenadeCooldown, "btnGrenade", "imgGrenadeCooldownBG");
    if (restoreHpCooldown.Update(deltaTime))
        ShowCooldown(restoreHpCooldown, "btnRestoreHp", "imgRestoreHpCooldownBG");
    // Look fingers may not start on the joystick or the second fire button (both live under this HUD).
    if (joystickRect) touch.joystick = joystickRect->rect();
    // Both areas are copied anew each frame, so the touch controls follow a widget that moves or
    // changes size.
    if (fire2Rect) touch.BtnFire2 = fire2Rect->rect();
    // The scene is drawn at the quality's resolution (GraphicsSettings); the look follows its height.
    const Device* device = Services::Has<Device>() ? Services::Get<Device>() : nullptr;
    const ScreenSize screen = device ? device->GetScreenSize() : ScreenSize{};
    // A resolution is chosen only for a screen with a positive height; otherwise the raw height
    // goes on and is replaced by 750 below.
    const int height = GameMaster::staticScript && screen.height > 0
                           ? DisplaySetup::ChooseResolution(GameMaster::SettingQuality(), screen.width, screen.height).height
                           : screen.height;
    const float sensitivity =
        GameMaster::staticScript ? static_cast<float>(GameMaster::SettingSensitivity()) : 1.0f;
    // The scope counts as in use while its panel is active, so whatever shows or hides
    // "PanelSniper" also switches the look speed.
    const bool isZoomed = sniperPanel && sniperPanel->activeSelf();
    touch.localSensitiviry =
        SniperScope::Sensitivity(height > 0 ? static_cast<float>(height) : 750.0f, sensitivity, isZoomed);
    // The mouse turns by its own pixels, so only the setting and the scope scale it.
    if (GameMaster::staticScript && Services::Has<PlayerInput>())
        Services::Get<PlayerInput>()->SetLookScale(SniperScope::LookScale(sensitivity, isZoomed));
    GameOfflineController* controller = GameOfflineController::staticScript;
    FPSPlayerOfflineController* player = controller ? controller->PlayerBody() : nullptr;
    // A keyboard and mouse source (the desktop client) or a bot drives the player itself.
    if (!player || Services::Has<PlayerInput>()) return;
    // Entered once for each new player body, not every frame. The move state left from the
    // previous body is cleared, and an input the player already has is kept rather than replaced.
    if (touchedPlayer.Get() != static_cast<Component*>(player)) {
        touchedPlayer = player->ref();
        touch.ResetMoveState();
        if (!player->input) player->input = &touch;
    }
}

}  // namespace sf
