/*
 * Shows a kill as sound, a floating name and a flying coin, and moves them frame by frame. Show
 * fills the label and coin lists, while ShowerBonusCoins only raises a counter that Update works
 * off. Update steps the entries, then erases the finished ones and destroys their widgets. A kill
 * coin that lands goes on to IncreaseUserCoinEff, where the balance rises. Awake has to run first,
 * because the other methods play their sounds through the source it adds.
 */
#include "match/KillFeedback.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "match/GameController.h"
#include "match/PlayerInfor.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "session/GameMaster.h"

namespace sf {

namespace {

// The coin counter's icon sits this many pixels right of where the coin lands.
constexpr float kCoinLandingOffset = 45;
// Five sizes held 0.03 s each make a pulse of about 0.15 s; the last is 1.0, so the icon ends at
// its normal size.
constexpr float kCoinPulse[] = {1.1f, 1.15f, 1.25f, 1.1f, 1.0f};
constexpr float kCoinPulseStep = 0.03f;

std::mt19937& Random() {
    // Seeded once per thread on first use, then shared by the draws made on that thread.
    static thread_local std::mt19937 random{std::random_device{}()};
    return random;
}

float Between(float low, float high) { return std::uniform_real_distribution<float>(low, high)(Random()); }

GameObject& AddWidget(Engine& engine, Transform& parent, const char* name, Vector2 size) {
    GameObject& object = engine.CreateGameObject(name);
    object.transform().SetParent(&parent, false);
    auto* rect = object.AddComponent<RectTransform>();
    // Anchoring at {0, 0} makes anchored positions count from the canvas origin, so flight and
    // label points can be set without conversion.
    rect->SetAnchors({0, 0});
    rect->SetSizeDelta(size);
    return object;
}

}  // namespace

void KillFeedback::Awake() { sound = gameObject().AddComponent<AudioSource>(); }

Canvas* KillFeedback::CanvasNamed(const char* name) const {
    GameObject* root = engine().Find(name, true);
    return root ? root->GetComponent<Canvas>() : nullptr;
}

void KillFeedback::Show(Vector3 head, const std::string& victimName) {
    // Played before the checks below, so the kill is heard even when there is no HUD or camera and
    // neither label nor coin is added.
    sound->PlayOneShot(AudioClip{"Enemy_Die"});
    GameController* controller = GameController::staticScript;
    Canvas* canvas = CanvasNamed("MatchHud");
    const Transform* eye = controller ? controller->sceneCamera : nullptr;
    const Camera* lens = eye ? eye->gameObject().GetComponent<Camera>() : nullptr;
    if (!canvas || !eye || !lens) return;
    const Vector3 offset = head - eye->position();
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // Field of view 60 at distance 10 gives 1; at distance 30 it gives 3. The label's world speed
    // grows with it, so the rise looks about the same on screen from near and far.
    const float scale = lens->fieldOfView / 60 * distance / 10;

    GameObject& label = AddWidget(engine(), canvas->transform(), "KillLabel", {300, 40});
    auto* text = label.AddComponent<Label>(victimName);
    text->fontSize = 26;
    text->color = {1, 0.85f, 0.3f, 1};
    text->alignment = TextAlignment::Center;
    labels.push_back({head, scale * 5, scale, 0, label.ref()});

    // The coin starts at the victim's head and lands beside the counter's icon.
    const std::optional<Vector2> start = ScreenPoint(*eye, lens->fieldOfView, canvas->screenSize(), head);
    GameObject* icon = engine().Find("imgUserCoin", true);
    const RectTransform* iconRect = icon ? icon->GetComponent<RectTransform>() : nullptr;
    // A head with no screen point starts the coin from the middle of the canvas; a missing icon
    // sends it to the corner at the canvas's full size.
    const Vector2 from = start ? canvas->ScreenToCanvas(*start) : canvas->size() * 0.5f;
    const Vector2 to = iconRect ? iconRect->rect().center() - Vector2{kCoinLandingOffset, 0} : canvas->size();
    const Vector2 velocity{Between(-500, 500), Between(-800, -500)};
    GameObject& coin = AddWidget(engine(), canvas->transform(), "KillCoin", {kCoinSize, kCoinSize});
    coin.AddComponent<Image>()->sprite = "HUD/coin";
    coin.GetComponent<RectTransform>()->SetAnchoredPosition(from);
    coins.push_back({FlyingCoin(from, to, velocity), coin.ref()});
}

void KillFeedback::ShowerBonusCoins(std::int32_t count) {
    if (count <= 0) return;
    sound->PlayOneShot(AudioClip{"Coin_Earn"});
    // Added rather than set, so a second shower extends a running one: 10 coins and then 5 more
    // start over 15 frames.
    bonusCoinsToStart += count;
}

void KillFeedback::StartBonusCoin() {
    Canvas* canvas = CanvasNamed("MatchResult");
    if (!canvas) return;
    const Vector2 size = canvas->size();
    const Vector2 from = size * 0.5f + Vector2{Between(-400, 400), Between(-200, 200)};
    // Out over the top edge, after a first burst downwards.
    const Vector2 to{size.x * 0.5f + Between(-100, 100), size.y + 20};
    GameObject& coin = AddWidget(engine(), canvas->transform(), "BonusCoin", {kCoinSize, kCoinSize});
    coin.AddComponent<Image>()->sprite = "HUD/coin";
    coin.GetComponent<RectTransform>()->SetAnchoredPosition(from);
    bonusCoins.push_back({FlyingCoin(from, to, {Between(-1000, 1000), Between(-1000, -500)}), coin.ref()});
}

void KillFeedback::Update() {
    const float deltaTime = engine().time().deltaTime;
    // One new bonus coin a frame; they pay nothing when they land.
    if (bonusCoinsToStart > 0) {
        // Counted down before the start, so a coin that finds no result canvas is dropped instead
        // of being tried again.
        --bonusCoinsToStart;
        StartBonusCoin();
    }
    for (auto it = bonusCoins.begin(); it != bonusCoins.end();) {
        const bool isArrived = it->flight.Step(deltaTime);
        GameObject* widget = it->widget.Get();
        if (widget && !isArrived) widget->GetComponent<RectTransform>()->SetAnchoredPosition(it->flight.position());
        // A bonus coin whose widget is gone ends here too, since its landing has no effect to wait
        // for.
        if (!isArrived && widget) {
            ++it;
            continue;
        }
        if (widget) Destroy(*widget);
        it = bonusCoins.erase(it);
    }
    // Unlike bonus coins, a kill coin flies on without its widget, because its arrival is what
    // pays the player.
    for (auto it = coins.begin(); it != coins.end();) {
        const bool isArrived = it->flight.Step(deltaTime);
        if (GameObject* widget = it->widget.Get())
            widget->GetComponent<RectTransform>()->SetAnchoredPosition(it->flight.position());
        if (!isArrived) {
            ++it;
            continue;
        }
        if (GameObject* widget = it->widget.Get()) Destroy(*widget);
        // The coin leaves the list before it is paid, so one landing pays once.
        it = coins.erase(it);
        IncreaseUserCoinEff();
    }
    GameController* controller = GameController::staticScript;
    Canvas* canvas = CanvasNamed("MatchHud");
    const Transform* eye = controller ? controller->sceneCamera : nullptr;
    const Camera* lens = eye ? eye->gameObject().GetComponent<Camera>() : nullptr;
    for (auto it = labels.begin(); it != labels.end();) {
        it->age += deltaTime;
        GameObject* widget = it->widget.Get();
        if (it->age >= kLabelSeconds || !widget) {
            if (widget) Destroy(*widget);
            it = labels.erase(it);
            continue;
        }
        // It rises and slows down until it floats.
        if (it->upSpeed > 0.1f * it->scale) it->upSpeed = std::max(it->upSpeed - 3 * it->scale * deltaTime, 0.0f);
        it->world.y += it->upSpeed * deltaTime;
        const std::optional<Vector2> point =
            canvas && eye && lens ? ScreenPoint(*eye, lens->fieldOfView, canvas->screenSize(), it->world) : std::nullopt;
        // A label without a screen point is hidden but goes on ageing and rising, so it can
        // reappear if the view turns back in time.
        widget->SetActive(point.has_value());
        if (point) widget->GetComponent<RectTransform>()->SetAnchoredPosition(canvas->ScreenToCanvas(*point));
        ++it;
    }
}

void KillFeedback::IncreaseUserCoinEff() {
    GameMaster::SetUserCoin(GameMaster::UserCoin() + 1);
    sound->PlayOneShot(AudioClip{"Coin_Hit"});
    if (GameController* controller = GameController::staticScript)
        controller->Ui().SetText("txtUserCoin", std::to_string(GameMaster::UserCoin()));
    StartCoroutine(PulseCoinIcon());
}

Routine KillFeedback::PulseCoinIcon() {
    for (const float size : kCoinPulse) {
        // The icon is looked up again at each step, since it may have been destroyed during the
        // wait.
        if (GameObject* icon = engine().Find("imgUserCoin", true)) icon->transform().SetLocalScale({size, size, 1});
        co_await WaitForSeconds(kCoinPulseStep);
    }
}

}  // namespace sf
