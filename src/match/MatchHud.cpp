/*
 * Connects the match's widgets to the live game: clicks, holds and the joystick feed a touch input
 * object that the local player reads, and game state flows back into labels, fills, dots and name
 * plates. Start prepares the panel, layout, cooldowns, scope and button bindings once; Update then
 * passes the current GameController to one step after another. Widgets are looked up by name and a
 * missing one is skipped, so a panel may lack parts. Cooldown, scope and ammo state live in this
 * object, and the widgets are redrawn from it.
 */
#include "match/MatchHud.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "combat/FPSPlayerController.h"
#include "combat/HoldButton.h"
#include "combat/TPSPlayerController.h"
#include "match/ControlLayoutPlacement.h"
#include "match/DisplaySetup.h"
#include "match/GameController.h"
#include "match/KillFeedback.h"
#include "match/MatchSettingPanel.h"
#include "match/PlayerInfor.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Services.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsSettings.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "session/GameMaster.h"

namespace sf {

namespace {

// A button of the match UI runs `action` when clicked; a missing one is left unbound.
void BindButton(MatchUi& ui, const std::string& name, std::function<void()> action) {
    GameObject* object = ui.Find(name);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (button) button->onClick.AddListener(std::move(action));
}

// Layer 10: the world's solids, which hide a plate behind them.
constexpr LayerMask kWorldSolidsMask = 1u << 10;

// Indexed by weapon type. UpdateAmmo reads entries 1, 2 and 4 only; the blanks at 0 and 3 keep
// those positions right.
constexpr const char* kAmmoTexts[] = {"", "txtRifleBullet", "txtShortGunBullet", "", "txtSniperBullet"};

// The heading in degrees about the vertical axis of a rotation.
float Heading(const Quaternion& rotation) {
    // The rotated forward axis is flattened onto the ground by dropping y. With x as the first
    // argument, facing +Z gives 0 degrees and facing +X gives 90.
    const Vector3 forward = rotation * Vector3{0, 0, 1};
    return std::atan2(forward.x, forward.z) * 57.29578f;
}

}  // namespace

// Null when there is no controller, no such object or no rectangle on it, so callers must test the
// result. The search runs anew on each call; only the map dots are kept, in dotRects.
RectTransform* MatchHud::FindRect(const std::string& name) {
    GameController* controller = GameController::staticScript;
    GameObject* object = controller ? controller->Ui().Find(name) : nullptr;
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

// The panel comes first because the later steps look up widgets by name. The display setup also
// precedes the first Update, which computes the touch sensitivity from currentHeight.
void MatchHud::Start() {
    if (engine().templates().Contains(kPanelTemplate) && !engine().Find("MatchHud", true))
        engine().Instantiate(kPanelTemplate, {}, Quaternion::Identity());
    ApplyDisplaySetup();
    LoadControlUISetting();
    const MiniMapCalibration calibration = MiniMap::CalibrationFor(GameMaster::MapId());
    miniMapValue.SetCalibration(calibration);
    if (RectTransform* picture = FindRect("MiniMap")) {
        if (Image* image = picture->gameObject().GetComponent<Image>()) image->sprite = calibration.picture;
    }
    // Names carry two digits, so index 3 looks for "Dot03" and index 12 for "Dot12". A missing dot
    // stays null in its slot, which keeps slot numbers equal to those of miniMapValue.
    for (std::size_t i = 0; i < MiniMap::kDots; ++i) {
        const std::string name = std::string("Dot") + (i < 10 ? "0" : "") + std::to_string(i);
        dotRects[i] = FindRect(name);
    }
    chat.Start(engine().time().time);
    const std::int32_t grenade = GameMaster::ItemIdGrenadeInUser();
    if (grenade > 0)
        grenadeCooldown.SetCooldownTime(static_cast<float>(GameMaster::GetItemInfo(grenade, GameMaster::CheckItemLevel(grenade)).Cooldown));
    const std::int32_t restore = GameMaster::ItemIdRestoreInUser();
    // An id below 1 means no restore item is in use. The button and its cooldown background are
    // hidden, and restoreHpValue is left alone, as there is no item to read it from.
    if (restore < 1) {
        if (GameController* controller = GameController::staticScript) {
            controller->Ui().SetActive("btnRestoreHp", false);
            controller->Ui().SetActive("imgRestoreHpCooldownBG", false);
        }
    } else {
        const Item item = GameMaster::GetItemInfo(restore, GameMaster::CheckItemLevel(restore));
        restoreHpCooldown.SetCooldownTime(static_cast<float>(item.Cooldown));
        restoreHpValue = item.RestoreHp;
    }
    const std::int32_t sniper = GameMaster::ItemIdSniperInUser();
    // The item is looked up only for a positive id; otherwise an accuracy of 0 is passed along
    // with the id.
    scope.SetSniperFieldOfView(SniperScope::FieldOfView(
        sniper, sniper > 0 ? static_cast<float>(GameMaster::GetItemInfo(sniper, GameMaster::CheckItemLevel(sniper)).Accuracy)
                           : 0.0f));
    BindTouchControls();
    BindSettingButtons();
    if (!GetComponent<KillFeedback>()) gameObject().AddComponent<KillFeedback>();
    if (GameController* controller = GameController::staticScript)
        controller->Ui().SetText("txtUserCoin", std::to_string(GameMaster::UserCoin()));
}

// Runs at the start and again when the settings close with another quality. The quality is
// recorded before the size check, so without a usable screen size it counts as applied while
// currentHeight and the canvases keep their values.
void MatchHud::ApplyDisplaySetup() {
    const std::int32_t quality = GameMaster::SettingQuality();
    appliedQuality = quality;
    const Device* device = Services::Has<Device>() ? Services::Get<Device>() : nullptr;
    const ScreenSize screen = device ? device->GetScreenSize() : ScreenSize{};
    if (screen.width <= 0 || screen.height <= 0) return;
    // The renderer draws the scene at the same choice (GraphicsSettings); the look follows its height.
    currentHeight = static_cast<float>(DisplaySetup::ChooseResolution(quality, screen.width, screen.height).height);
    // Wide screens scale the HUD by height, others by width.
    const bool byHeight =
        DisplaySetup::ScalesByHeight(static_cast<float>(screen.width), static_cast<float>(screen.height));
    // The reference resolution is passed back unchanged; only the match factor moves, to 1 for
    // scaling by height or 0 for width. Canvases with other names are left alone.
    for (Canvas* canvas : engine().FindObjectsOfType<Canvas>()) {
        const std::string& name = canvas->gameObject().name();
        if (name == "MatchHud" || name == "MatchResult")
            canvas->SetReferenceResolution(canvas->referenceResolution(), byHeight ? 1.0f : 0.0f);
    }
}

// Both the zoom button and the close button come here, so one click flips the state either way.
// The weapon and the overlay hold separate zoom states, and each must be flipped once per click to
// stay in step.
void MatchHud::ChangeToSniperZoom() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    touch.OnClickZoom();  // the weapon zooms or unzooms with the next frame's input
    scope.Toggle();
    ApplyScope(*controller);
}

// Everything here is derived from the scope's state, so it has to be called after each change of
// that state. The close button and overlay show while zoomed and the crosshair shows otherwise.
// Without a local player or a camera the widgets still switch and only the field of view is
// skipped.
void MatchHud::ApplyScope(GameController& controller) {
    MatchUi& ui = controller.Ui();
    const bool isZoomed = scope.IsZoomed();
    ui.SetActive("btnSniperZoomClose", isZoomed);
    ui.SetActive("SniperZoomUI", isZoomed);
    ui.SetActive("CrossHair", !isZoomed);
    if (FPSPlayerController* player = controller.LocalPlayer()) {
        Camera* camera = player->playerCamera ? player->playerCamera->gameObject().GetComponentInChildren<Camera>(true)
                                              : nullptr;
        if (camera) camera->fieldOfView = scope.CameraFieldOfView();
    }
}

// A tap does nothing without a local player, during the cooldown or with no positive amount to
// restore. The cooldown starts before it is shown, so the button is drawn from the new state in
// the same call.
void MatchHud::useRestoreHp() {
    GameController* controller = GameController::staticScript;
    FPSPlayerController* player = controller ? controller->LocalPlayer() : nullptr;
    if (!player || !restoreHpCooldown.IsReady() || restoreHpValue <= 0) return;
    player->RestoreHp(restoreHpValue);
    restoreHpCooldown.Start();
    ShowCooldown(restoreHpCooldown, "btnRestoreHp", "imgRestoreHpCooldownBG");
}

// The button and its background take separate fills from the same cooldown, and the button accepts
// clicks only while the cooldown is ready. Either widget may be missing without affecting the
// other.
void MatchHud::ShowCooldown(const ButtonCooldown& cooldown, const std::string& button, const std::string& background) {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    if (GameObject* object = controller->Ui().Find(button)) {
        if (Image* image = object->GetComponent<Image>()) image->SetFillAmount(cooldown.Fill());
        if (Button* press = object->GetComponent<Button>()) press->interactable = cooldown.IsReady();
    }
    if (GameObject* object = controller->Ui().Find(background)) {
        if (Image* image = object->GetComponent<Image>()) image->SetFillAmount(cooldown.BackgroundFill());
    }
}

// Once the match is finished both cooldowns are stopped and the step ends, so no later frame
// advances or redraws them.
void MatchHud::UpdateCooldowns(GameController& controller) {
    if (controller.gameStatus == GameController::kStatusFinished) {
        grenadeCooldown.Stop();
        restoreHpCooldown.Stop();
        return;
    }
    // Each new life starts with the restore button cooling down.
    FPSPlayerController* player = controller.LocalPlayer();
    // spawnedPlayer remembers the body last handled, so this block runs once for each new local
    // player and not every frame. A cooldown time of 0 starts nothing, but the widgets are still
    // redrawn.
    if (player && spawnedPlayer.Get() != static_cast<Component*>(player)) {
        spawnedPlayer = player->ref();
        if (restoreHpCooldown.CooldownTime() > 0) restoreHpCooldown.Start();
        ShowCooldown(restoreHpCooldown, "btnRestoreHp", "imgRestoreHpCooldownBG");
    }
    const float deltaTime = engine().time().deltaTime;
    // Update advances the timer on each frame, and its result decides whether the widgets need to
    // be redrawn.
    if (grenadeCooldown.Update(deltaTime))
        ShowCooldown(grenadeCooldown, "btnGrenade", "imgGrenadeCooldownBG");
    if (restoreHpCooldown.Update(deltaTime)) ShowCooldown(restoreHpCooldown, "btnRestoreHp", "imgRestoreHpCooldownBG");
}

// The listeners hold this object, and the two move buttons also hold a reference to the
// controller's UI, so both must still exist when a click arrives. Without a controller at this
// point nothing is bound.
void MatchHud::BindTouchControls() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    MatchUi& ui = controller->Ui();
    BindButton(ui, "btnReload", [this] { touch.OnClickReload(); });
    BindButton(ui, "btnJump", [this] { touch.OnClickJumpUp(); });
    BindButton(ui, "btnGrenade", [this] {
        // The grenade is checked against the cooldown here, before the touch input hears of the
        // tap, so a tap that comes too early is dropped and not queued.
        if (!grenadeCooldown.IsReady()) return;
        touch.OnClickUseGrenade();
        grenadeCooldown.Start();
        ShowCooldown(grenadeCooldown, "btnGrenade", "imgGrenadeCooldownBG");
    });
    BindButton(ui, "btnRestoreHp", [this] { useRestoreHp(); });
    BindButton(ui, "btnSniperZoom", [this] { ChangeToSniperZoom(); });
    BindButton(ui, "btnSniperZoomClose", [this] { ChangeToSniperZoom(); });
    // The two move buttons swap places: each reports its change of state, hides itself and shows
    // the other, so the visible one offers the opposite move.
    BindButton(ui, "btnDownMove", [this, &ui] {
        touch.OnClickChangeMoveDownState();
        ui.SetActive("btnDownMove", false);
        ui.SetActive("btnUpMove", true);
    });
    BindButton(ui, "btnUpMove", [this, &ui] {
        touch.OnClickChangeMoveUpState();
        ui.SetActive("btnDownMove", true);
        ui.SetActive("btnUpMove", false);
    });
    BindButton(ui, "btnResecureBulletBox", [this] { OnClickResecureBulletBox(); });
    // The fire buttons are held, not tapped.
    for (const char* name : {"BtnFire", "BtnFire2"}) {
        GameObject* object = ui.Find(name);
        if (!object) continue;
        // The plain button is switched off so that press and release come from the HoldButton
        // alone. One is added when the object has none, and both fire buttons drive the same fire
        // state.
        if (Button* plain = object->GetComponent<Button>()) plain->SetEnabled(false);
        HoldButton* hold = object->GetComponent<HoldButton>();
        if (!hold) hold = object->AddComponent<HoldButton>();
        hold->onPressed.AddListener([this] { touch.OnClickFire(); });
        hold->onReleased.AddListener([this] { touch.OnReleaseFire(); });
    }
    if (GameObject* object = ui.Find("Joystick")) {
        Joystick* stick = object->GetComponent<Joystick>();
        if (!stick) stick = object->AddComponent<Joystick>();
        // The knob follows the finger within the stick's ring.
        stick->onValueChanged.AddListener([this, stick](Vector2 value) {
            touch.HandleJoystick(value);
            MoveJoystickKnob(*stick, value);
        });
        // A release ends the movement and sends the knob back with a zero deflection, so it does
        // not stay where the finger left it.
        stick->onReleased.AddListener([this, stick] {
            touch.EndMoveJoyStick(0);
            MoveJoystickKnob(*stick, {});
        });
    }
}

// The deflection is multiplied by the reach: the stick's range when that is positive, else half
// the ring's shorter side. A 200 by 160 ring without a range gives a reach of 80, so a deflection
// of 0.5 along x puts the knob 40 units to the side.
void MatchHud::MoveJoystickKnob(const Joystick& stick, Vector2 deflection) {
    RectTransform* knob = FindRect("JoystickKnob");
    const RectTransform* ring = stick.GetComponent<RectTransform>();
    if (!knob || !ring) return;
    const Vector2 size = ring->rect().size();
    const float reach = stick.range > 0 ? stick.range : std::min(size.x, size.y) * 0.5f;
    knob->SetAnchoredPosition(deflection * reach);
}

// The first half, up to the look scale, runs even with no local player, so blocked areas, scope
// and sensitivity are current when one appears. The second half is for touch play alone: it hands
// the input to the player, reads the fingers and then runs automatic fire.
void MatchHud::UpdateTouchControls(GameController& controller) {
    // Look fingers may not start on the joystick or the second fire button
    // (fingers are in screen pixels, widgets in canvas units).
    const auto screenRect = [](const RectTransform& rect) {
        const UiRect area = rect.rect();
        const Canvas* canvas = rect.canvas();
        const float scale = canvas ? canvas->scaleFactor() : 1.0f;
        // With a scale factor of 1.5, a widget spanning 100 to 300 canvas units covers pixels 150
        // to 450. A widget without a canvas is taken at scale 1.
        return UiRect{area.min * scale, area.max * scale};
    };
    if (RectTransform* stick = FindRect("Joystick")) touch.joystick = screenRect(*stick);
    if (RectTransform* fire2 = FindRect("BtnFire2")) touch.BtnFire2 = screenRect(*fire2);
    // Another weapon taken (or a replay) closed the overlay: back to the normal view.
    if (scope.IsZoomed() && !controller.Ui().IsActive("SniperZoomUI")) {
        scope.Close();
        ApplyScope(controller);
    }
    // Recomputed every frame, so a changed setting, a new height or a scope toggle takes effect
    // without being announced.
    touch.localSensitiviry = SniperScope::Sensitivity(currentHeight, static_cast<float>(GameMaster::SettingSensitivity()),
                                                      scope.IsZoomed());
    // The mouse turns by its own pixels, so only the setting and the scope scale it.
    if (Services::Has<PlayerInput>())
        Services::Get<PlayerInput>()->SetLookScale(
            SniperScope::LookScale(static_cast<float>(GameMaster::SettingSensitivity()), scope.IsZoomed()));
    FPSPlayerController* player = controller.LocalPlayer();
    // A keyboard and mouse source (the desktop client) drives the player itself.
    if (!player || Services::Has<PlayerInput>()) return;
    // Done once per body. Movement left over from the previous life is cleared before the new
    // player gets its pointer to this object's touch input, so it does not start out moving on its
    // own.
    if (touchedPlayer.Get() != static_cast<Component*>(player)) {
        touchedPlayer = player->ref();
        touch.ResetMoveState();
        touch.SetIsAutoShot(GameMaster::SettingAutoShot() == 1);
        player->input = &touch;
    }
    if (Services::Has<PointerInput>()) touch.UpdateTouches(Services::Get<PointerInput>()->touches());
    const Transform* camera = player->playerCamera;
    const PhysicsScene* physics = PhysicsScene::Find(engine());
    // The callback answers what lies under the crosshair: it casts a ray along the camera's view
    // for the distance asked and returns the tag of the object hit. No camera, no physics scene
    // and no hit all give an empty answer. Trigger volumes count as hits here.
    const AutoFire::Action action = touch.UpdateAutoFire(
        engine().time().deltaTime, [camera, physics](float distance) -> std::optional<std::string> {
            if (!camera || !physics) return std::nullopt;
            const auto hit = physics->Raycast(camera->position(), camera->forward(), distance, AutoFire::kLayerMask,
                                              QueryTriggers::Collide);
            if (!hit || !hit->gameObject) return std::nullopt;
            return hit->gameObject->tag();
        });
    // With no action the four crosshair strokes keep their last tint, so they are recoloured only
    // in frames where automatic fire reports something.
    if (action == AutoFire::Action::None) return;
    const Color tint = touch.IsCrosshairRed() ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1};
    for (const char* name : {"crossHairTop", "crossHairRight", "crossHairBottom", "crossHairLeft"}) {
        GameObject* stroke = controller.Ui().Find(name);
        if (Image* image = stroke ? stroke->GetComponent<Image>() : nullptr) image->color = tint;
    }
}

// Used at the start and again when the settings panel closes, so a layout saved during the match
// takes effect at once.
void MatchHud::LoadControlUISetting() {
    ApplyControlLayout(GameMaster::SettingControlLayout(), OnlineControlWidgets(),
                       [this](const std::string& name) { return FindRect(name); });
}

// The controller is fetched and tested once per frame, and the steps below receive it as a
// reference.
void MatchHud::Update() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    UpdateTouchControls(*controller);
    UpdateCooldowns(*controller);
    UpdateMiniMap(*controller);
    UpdateChat(*controller);
    UpdateAmmo(*controller);
    UpdateNamePlates(*controller);
}

// Runs only while the player is active and has a transform. The map is flat, so the world's x and
// z become its two coordinates and height is ignored.
void MatchHud::UpdateMiniMap(GameController& controller) {
    if (!controller.isPlayerActive || !controller.PlayerTrans) return;
    const Vector3 position = controller.PlayerTrans->position();
    const Vector2 player{position.x, position.z};
    if (RectTransform* picture = FindRect("MiniMap")) picture->SetAnchoredPosition(miniMapValue.PicturePosition(player));
    // The container and the border turn about the screen's axis by the player's heading: a heading
    // of 90 degrees turns both by 90.
    const Quaternion heading = Quaternion::Euler(0, 0, Heading(controller.PlayerTrans->rotation()));
    for (const char* name : {"MapContainer", "MapBorder"}) {
        if (RectTransform* rect = FindRect(name)) rect->transform().SetLocalRotation(heading);
    }
    for (const std::int32_t id : controller.RemoteBodyIds()) {
        const auto& dots = miniMapValue.Dots();
        // A body that already holds a dot is passed over, so its colour is set once, when the dot
        // is assigned: green for a team mate, red for others. When AddBody gives no slot the body
        // stays without a dot and is tried again next frame.
        const bool isShown = std::any_of(dots.begin(), dots.end(), [id](const MiniMap::Dot& dot) { return dot.viewId == id; });
        if (isShown) continue;
        const bool isTeamMate = controller.teamMateIds.count(id) > 0;
        if (const std::optional<std::size_t> slot = miniMapValue.AddBody(id, isTeamMate); slot && dotRects[*slot]) {
            GameObject& dot = dotRects[*slot]->gameObject();
            if (Image* image = dot.GetComponent<Image>()) image->color = isTeamMate ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
            dot.SetActive(true);
        }
    }
    // The map value gets the elapsed time and decides itself when positions are refreshed. The
    // callback gives it a body's ground position, or nothing when that body can no longer be
    // found.
    const bool isRefreshed =
        miniMapValue.Update(engine().time().deltaTime, player, [&controller](std::int32_t id) -> std::optional<Vector2> {
            const TPSPlayerController* body = controller.FindRemoteBody(id);
            if (!body) return std::nullopt;
            const Vector3 at = body->transform().position();
            return Vector2{at.x, at.z};
        });
    if (!isRefreshed) return;
    for (std::size_t i = 0; i < MiniMap::kDots; ++i) {
        if (dotRects[i]) dotRects[i]->SetAnchoredPosition(miniMapValue.Dots()[i].position);
    }
}

// chatLinesAdded is a running total and chatLinesSeen the part already copied. With 12 added and 9
// seen, the last 3 lines of the list are taken, oldest first. The number is capped by the list's
// length, so the index cannot fall before its start, and by what the box can hold.
void MatchHud::UpdateChat(GameController& controller) {
    const double now = engine().time().time;
    bool isChanged = false;
    if (controller.chatLinesAdded != chatLinesSeen) {
        const std::uint64_t fresh = std::min<std::uint64_t>(controller.chatLinesAdded - chatLinesSeen,
                                                            std::min<std::size_t>(controller.chatLines.size(), ChatBox::kMaxLines));
        for (std::uint64_t i = fresh; i > 0; --i)
            chat.Add(controller.chatLines[controller.chatLines.size() - static_cast<std::size_t>(i)], now);
        chatLinesSeen = controller.chatLinesAdded;
        isChanged = true;
    }
    // Update stands first in the condition because it must run every frame to age the lines;
    // behind isChanged it would be skipped whenever a new line came in.
    if (chat.Update(now) || isChanged) controller.Ui().SetText("txtListChatMessage", chat.Text());
}

// The last pair of counts shown for each type is kept, so the counters and labels are touched only
// when a count changes. Going from 30/90 to 29/90 updates the text; a second frame at 29/90 does
// nothing.
void MatchHud::UpdateAmmo(GameController& controller) {
    for (const std::int32_t type : {1, 2, 4}) {
        // An unreported rifle reads 0/0, which would offer the emergency box at the start.
        if (!controller.HasBulletLeft(type)) continue;
        const BulletCount count = controller.GetBulletLeft(type);
        const std::pair<std::int32_t, std::int32_t> shown{count.left, count.capacity};
        const auto found = shownAmmo.find(type);
        if (found != shownAmmo.end() && found->second == shown) continue;
        shownAmmo[type] = shown;
        const auto update = ammo.UpdateBulletLeft(type, count.left, count.capacity, GameMaster::UserLevel());
        if (!update) continue;
        controller.Ui().SetText(kAmmoTexts[type], update->text);
        if (update->isShowAmmoBox) controller.Ui().SetActive("btnResecureBulletBox", true);
    }
}

// When the counters grant no box the click has no effect. Otherwise the rifle text is written at
// once, the button goes away and the local player receives the same magazine and reserve amounts.
void MatchHud::OnClickResecureBulletBox() {
    GameController* controller = GameController::staticScript;
    const std::optional<std::string> text = ammo.UseAmmoBox();
    if (!controller || !text) return;
    controller->Ui().SetText("txtRifleBullet", *text);
    controller->Ui().SetActive("btnResecureBulletBox", false);
    if (FPSPlayerController* player = controller->LocalPlayer())
        player->ResecureBulletBox(AmmoCounters::kBoxMagazine, AmmoCounters::kBoxReserve);
}

// Null either when the body has no entry or when its entry holds no object. UpdateNamePlates
// treats both alike and puts a new widget under that id.
GameObject* MatchHud::NamePlateWidget(std::int32_t viewId) const {
    const auto found = namePlates.find(viewId);
    return found == namePlates.end() ? nullptr : found->second.Get();
}

// Works in three stages: refresh the plate data on each remote body, place and paint a HUD widget
// for it, then remove widgets whose body is gone. The data is refreshed even when there is no
// canvas or template to draw with.
void MatchHud::UpdateNamePlates(GameController& controller) {
    GameObject* hud = engine().Find("MatchHud", true);
    Canvas* canvas = hud ? hud->GetComponent<Canvas>() : nullptr;
    const Transform* eye = controller.sceneCamera;
    const Camera* lens = eye ? eye->gameObject().GetComponent<Camera>() : nullptr;
    const PhysicsScene* physics = PhysicsScene::Find(engine());
    std::set<std::int32_t> seen;
    for (const std::int32_t id : controller.RemoteBodyIds()) {
        TPSPlayerController* body = controller.FindRemoteBody(id);
        if (!body || !body->namePlate) continue;
        // Recorded before the steps that may skip the rest of the body, so a plate that is merely
        // hidden keeps its widget through the cleanup at the end.
        seen.insert(id);
        PlayerInfor* plate = body->namePlate->GetComponent<PlayerInfor>();
        if (!plate) {
            plate = body->namePlate->AddComponent<PlayerInfor>();
            // The plate is drawn on screen by the HUD; the body's own widgets are not a canvas.
            for (Label* label : body->namePlate->GetComponentsInChildren<Label>(true)) label->SetEnabled(false);
            for (Image* image : body->namePlate->GetComponentsInChildren<Image>(true)) image->SetEnabled(false);
        }
        if (controller.teamMateIds.count(id) > 0)
            plate->SetBlue();
        else
            plate->SetRed();
        plate->SetPlayerName(body->PlayerName());
        // A maximum of 0 or less gives an empty bar instead of a division by zero; 30 of 120 gives
        // 0.25.
        plate->UpdateHPBar(body->HpMax() > 0 ? static_cast<float>(body->Hp()) / static_cast<float>(body->HpMax()) : 0.0f);
        plate->SetCameraTranform(controller.sceneCamera);
        if (!canvas || !engine().templates().Contains(kNamePlateTemplate)) continue;
        GameObject* widget = NamePlateWidget(id);
        if (!widget) {
            // New widgets go under the "NamePlates" layer when there is one, else directly under
            // the HUD. The HUD pointer is valid here because the canvas found on it was tested
            // above.
            GameObject* layer = engine().Find("NamePlates", true);
            widget = engine().Instantiate(kNamePlateTemplate, {}, Quaternion::Identity(),
                                          layer ? &layer->transform() : &hud->transform());
            if (!widget) continue;
            namePlates[id] = widget->ref();
        }
        // Drawn where the plate stands, while the plate shows, is within reach in front of the
        // camera and no wall stands between: a plate must not show a player through the walls.
        const Vector3 at = body->namePlate->transform().position();
        const Vector3 offset = eye ? at - eye->position() : Vector3{};
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        const bool isNear = distance < kNamePlateReach;
        // The cheap tests come first, so the ray is cast only for plates that could show. A
        // distance of 0 is ruled out before 1 / distance is formed. An offset of (3, 0, 4) gives
        // distance 5 and direction (0.6, 0, 0.8), and the ray stops at the plate, so walls behind
        // it do not count.
        const bool isSeen = eye && lens && isNear && distance > 0 && body->namePlate->activeInHierarchy() &&
                            body->gameObject().activeInHierarchy() &&
                            !(physics && physics->Raycast(eye->position(), offset * (1 / distance), distance,
                                                          kWorldSolidsMask));
        const std::optional<Vector2> point =
            isSeen ? ScreenPoint(*eye, lens->fieldOfView, canvas->screenSize(), at) : std::nullopt;
        // A plate without a screen point is switched off, not destroyed, so it can return without
        // building a new widget.
        widget->SetActive(point.has_value());
        if (!point) continue;
        if (RectTransform* rect = widget->GetComponent<RectTransform>()) {
            // Both anchors sit at the parent's origin corner, so the anchored position is measured
            // from there and not from the template's own anchor.
            rect->SetAnchors({0, 0});
            rect->SetAnchoredPosition(canvas->ScreenToCanvas(*point));
        }
        const Color tint = plate->isRed ? Color{1, 0.25f, 0.25f, 1} : Color{0.3f, 1, 0.3f, 1};
        // Only direct children are painted. Every label gets the name, but only the image named
        // "imgPlateBar" gets the health fill and tint; other images keep their look.
        for (std::size_t i = 0; i < widget->transform().childCount(); ++i) {
            GameObject& part = widget->transform().GetChild(i)->gameObject();
            if (Label* label = part.GetComponent<Label>()) {
                label->SetText(plate->shownName());
                label->color = tint;
            } else if (Image* bar = part.GetComponent<Image>(); bar && part.name() == "imgPlateBar") {
                bar->SetFillAmount(plate->hpFill());
                bar->color = tint;
            }
        }
    }
    // Erasing invalidates the iterator, so the loop continues from the one erase returns and steps
    // forward itself only when an entry is kept. The widget is destroyed before its entry goes, as
    // the entry is how it is found.
    for (auto it = namePlates.begin(); it != namePlates.end();) {
        if (seen.count(it->first) > 0) {
            ++it;
            continue;
        }
        if (GameObject* widget = it->second.Get()) Destroy(*widget);
        it = namePlates.erase(it);
    }
}

// The start, pause, continue and exit buttons fetch the controller at the moment of the click
// instead of capturing it, so a click after it has gone does nothing.
void MatchHud::BindSettingButtons() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    MatchUi& ui = controller->Ui();
    BindButton(ui, "btnStartBattle", [] {
        GameMaster::PlaySoundClick();
        if (GameController* live = GameController::staticScript) live->OnClickStartBattle();
    });
    BindButton(ui, "btnPause", [] {
        if (GameController* live = GameController::staticScript) live->OnClickPauseGame();
    });
    BindButton(ui, "btnContinue", [] {
        if (GameController* live = GameController::staticScript) live->OnClickContinues();
    });
    BindButton(ui, "btnExitGame", [] {
        if (GameController* live = GameController::staticScript) live->OnClickExit();
    });
    BindButton(ui, "btnOpenSetting", [this] { OnClickOpenSetting(); });
    BindButton(ui, "btnCloseSetting", [this] { OnClickHideSetting(); });
}

// The shadow setting is noted before the panel can change it, as the closing step compares against
// it. The panel component is added on the first opening and reused later, while its controls are
// read again each time.
void MatchHud::OnClickOpenSetting() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    GameMaster::PlaySoundClick();
    shadowWhenOpened = GameMaster::SettingShadow();
    controller->Ui().SetActive("PanelSetting", true);
    controller->Ui().SetActive("PanelGamePause", false);
    if (GameObject* panel = controller->Ui().Find("PanelSetting")) {
        MatchSettingPanel* widgets = panel->GetComponent<MatchSettingPanel>();
        if (!widgets) widgets = panel->AddComponent<MatchSettingPanel>();
        widgets->ReadControls();
    }
}

// Brings the running match in line with the settings as they stand on closing: sound, blood
// effect, control layout, display, automatic fire and shadows.
void MatchHud::OnClickHideSetting() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    GameMaster::PlaySoundClick();
    MatchUi& ui = controller->Ui();
    ui.SetActive("PanelSetting", false);
    ui.SetActive("PanelGamePause", true);
    // Volumes are stored as percentages and the audio side takes fractions, so a setting of 75
    // becomes 0.75. The listener takes the effects volume, while the music source has its own.
    AudioListener::SetVolume(static_cast<float>(GameMaster::SettingSoundEffect()) / 100.0f);
    if (GameObject* music = ui.Find("BackgroundSound")) {
        if (auto* source = music->GetComponent<AudioSource>())
            source->SetVolume(static_cast<float>(GameMaster::SettingSoundBackground()) / 100.0f);
    }
    controller->Effects().LoadBloodSetting();
    if (GameObject* overlay = ui.Find("BloodOverlay")) {
        // The overlay image is drawn only at a blood setting of 2 or more.
        if (Image* image = overlay->GetComponent<Image>()) image->SetEnabled(GameMaster::SettingBloodEffect() >= 2);
    }
    LoadControlUISetting();
    if (GameMaster::SettingQuality() != appliedQuality) ApplyDisplaySetup();
    // The sensitivity follows the setting and the new height from the next frame on.
    const bool isAutoShot = GameMaster::SettingAutoShot() == 1;
    // Passed on directly because UpdateTouchControls sets it only when a new player body appears;
    // otherwise the change would wait for the next life.
    touch.SetIsAutoShot(isAutoShot);
    if (GameMaster::SettingShadow() != shadowWhenOpened)
        ApplyGraphicsSettings(GameMaster::SettingQuality(), GameMaster::SettingShadow());
}

}  // namespace sf
