// The match HUD's CPU cost per frame on the real panel: the minimap picture and
// twelve dots recomputed every frame (the worst case; the game refreshes dots
// every 0.07 s), a full chat box rewritten, the ammo counters, and 250 kill
// coins flying as widgets of the canvas, plus the engine frame that carries
// them; against the same engine frame with the panel and nothing to update.
// Drawing is the client renderer's and is not part of this figure.
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "support/BenchmarkTimes.h"
#include "match/AmmoCounters.h"
#include "match/ChatBox.h"
#include "match/FlyingCoin.h"
#include "match/MatchHud.h"
#include "match/PlayerInfor.h"
#include "match/MiniMap.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace sf {
namespace {

// Both benchmarks start from a HudScene, an engine with the HUD panel already instantiated and
// stepped once. EmptyFrame only steps that engine. HudFrame first adds a minimap, chat, ammo
// counter, coins and name plates, then on each pass computes their new state, writes it to the
// widgets and steps the engine last, so the frame carries that pass's changes. main prints the HUD
// frame's time beside the bare one.
constexpr float kFrame = 1.0f / 60;
constexpr int kCoins = 250;

// The component types are registered and the loader is built on the engine before the panel is
// instantiated from its template. The loader is declared after the engine and registry it refers
// to, so it is destroyed before them.
struct HudScene {
    HudScene() {
        RegisterPlatformComponentTypes(registry);
        loader = std::make_unique<ObjectFileLoader>(engine, registry);
        panel = engine.Instantiate(MatchHud::kPanelTemplate, {}, Quaternion::Identity());
        // The panel's first frame is run here, outside the measurement.
        engine.StepFrame(kFrame);
    }
    // Returns null when there is no such object or it has no RectTransform.
    RectTransform* Rect(const std::string& name) {
        GameObject* object = engine.Find(name, true);
        return object ? object->GetComponent<RectTransform>() : nullptr;
    }
    Engine engine;
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    GameObject* panel = nullptr;
};

void EmptyFrame(benchmark::State& state) {
    HudScene scene;
    for (auto _ : state) scene.engine.StepFrame(kFrame);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

void HudFrame(benchmark::State& state) {
    HudScene scene;
    // The code below dereferences the panel and its labels, so the benchmark ends here without
    // one.
    if (!scene.panel) {
        state.SkipWithError("no HUD panel in the data folder");
        return;
    }
    MiniMap map;
    map.SetCalibration(MiniMap::CalibrationFor("Map_08"));
    std::vector<Vector2> bodies;
    // Ids run 1001, 2001 up to 12001, and bodies holds each position at the matching index, from
    // (-65, 68) to (12, 13). The lookup in the loop depends on this numbering.
    for (int i = 0; i < 12; ++i) {
        map.AddBody(1001 + 1000 * i, i % 2 == 0);
        bodies.push_back({-65.0f + 7 * i, 68.0f - 5 * i});
    }
    std::vector<RectTransform*> dots;
    // Names are padded to two digits: Dot00 to Dot11.
    for (int i = 0; i < 12; ++i) dots.push_back(scene.Rect(std::string("Dot") + (i < 10 ? "0" : "") + std::to_string(i)));
    RectTransform* picture = scene.Rect("MiniMap");
    Label* chatLabel = scene.engine.Find("txtListChatMessage", true)->GetComponent<Label>();
    Label* ammoLabel = scene.engine.Find("txtRifleBullet", true)->GetComponent<Label>();
    ChatBox chat;
    chat.Start(0);
    AmmoCounters ammo;

    // The coins are widgets under the canvas, as the game makes them.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> vx(-500, 500), vy(-800, -500), sx(0, 1334), sy(0, 750);
    // coins[i] computes the flight and coinRects[i] is the widget that shows it; the two lists
    // must stay in step.
    std::vector<FlyingCoin> coins;
    std::vector<RectTransform*> coinRects;
    for (int i = 0; i < kCoins; ++i) {
        GameObject& object = scene.engine.CreateGameObject("KillCoin");
        object.transform().SetParent(&scene.panel->transform());
        auto* rect = object.AddComponent<RectTransform>();
        object.AddComponent<Image>()->sprite = "HUD/coin";
        coinRects.push_back(rect);
        coins.emplace_back(Vector2{sx(random), sy(random)}, Vector2{622, 730}, Vector2{vx(random), vy(random)});
    }

    // Nine remote bodies' name plates, placed on screen each frame.
    GameObject& eye = scene.engine.CreateGameObject("Eye");
    // plates and plateRects are also paired by index. The bodies stand in a slanting row from (-8,
    // 2, 6) to (8, 2, 14).
    std::vector<PlayerInfor*> plates;
    std::vector<RectTransform*> plateRects;
    for (int i = 0; i < 9; ++i) {
        GameObject& body = scene.engine.CreateGameObject("Plate");
        body.transform().SetPosition({-8.0f + 2 * i, 2, 6.0f + i});
        auto* plate = body.AddComponent<PlayerInfor>();
        plate->SetCameraTranform(&eye.transform());
        plates.push_back(plate);
        GameObject* widget = scene.engine.Instantiate(MatchHud::kNamePlateTemplate, {}, Quaternion::Identity(),
                                                      &scene.panel->transform());
        plateRects.push_back(widget ? widget->GetComponent<RectTransform>() : nullptr);
    }

    double now = 0;
    int frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < plates.size(); ++i) {
            plates[i]->SetPlayerName("Player number " + std::to_string(i));
            // The bar climbs from 0 to 0.99 and starts over every 100 frames, so its value differs
            // on each pass; frame 150 gives 0.5.
            plates[i]->UpdateHPBar(static_cast<float>(frame % 100) / 100);
            // Without a screen point the plate's widget stays where it was.
            const auto point = ScreenPoint(eye.transform(), 60, {1334, 750}, plates[i]->transform().position());
            if (point && plateRects[i]) plateRects[i]->SetAnchoredPosition(*point);
        }
        now += kFrame;
        ++frame;
        // The player drifts from x = -60 to -59.01 and jumps back, so the picture has a new
        // position each frame.
        const Vector2 player{-60.0f + 0.01f * (frame % 100), 70};
        picture->SetAnchoredPosition(map.PicturePosition(player));
        // A whole refresh period is passed as the elapsed time, instead of kFrame, so that the
        // dots are due on every pass. The callback turns an id back into an index: 5001 gives
        // (5001 - 1001) / 1000 = 4.
        map.Update(MiniMap::kRefreshSeconds, player, [&bodies](std::int32_t id) -> std::optional<Vector2> {
            return bodies[static_cast<std::size_t>((id - 1001) / 1000)];
        });
        for (std::size_t i = 0; i < dots.size(); ++i) dots[i]->SetAnchoredPosition(map.Dots()[i].position);
        // Add and Update come before Text, so the label gets the box as it stands after this
        // frame's message.
        chat.Add("<color=cyan>Player" + std::to_string(frame % 10) + ":</color> hello there", now);
        chat.Update(now);
        chatLabel->SetText(chat.Text());
        // The count goes 28, 29, 0, 1 and so differs from the previous frame's each time; the
        // label is written only when the counter returns an update.
        if (const auto update = ammo.UpdateBulletLeft(1, frame % 30, 130, 5)) ammoLabel->SetText(update->text);
        for (int i = 0; i < kCoins; ++i) {
            // A coin whose Step returns true is replaced at once in the same slot, which keeps the
            // load at 250 coins.
            if (coins[i].Step(kFrame)) {
                coins[i] = FlyingCoin({sx(random), sy(random)}, {622, 730}, {vx(random), vy(random)});
            }
            coinRects[i]->SetAnchoredPosition(coins[i].position());
        }
        scene.engine.StepFrame(kFrame);
    }
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    const double empty = times->Of("EmptyFrame");
    const double hud = times->Of("HudFrame");
    // Both times are in microseconds, the unit set where the benchmarks are registered. Requiring
    // them to be above zero also protects the division.
    if (empty > 0 && hud > 0)
        std::printf("HUD frame (12 dots, full chat, ammo, 9 name plates, 250 flying coins): %.1f us (goal under 1000 us), "
                    "%.1fx the bare panel frame (%.1f us)\n",
                    hud, hud / empty, empty);
    return 0;
}
