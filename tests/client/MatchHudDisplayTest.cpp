// A running team battle on Map_04 drawn as the client draws it, through the
// eyes of one of two devices: the other player's body stands in view with its
// name plate over it (hostile, in red), the blood overlay's arrow points at
// that attacker, the last seconds count down, and a kill's name and coin fly. Runs in the child
// that HudDisplay.DrawnUnderXvfb starts; SQUADFALL_HUD_SCREENSHOTS keeps the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "MatchDevices.h"
#include "OffscreenContext.h"
#include "client/FrameRenderer.h"
#include "client/OffscreenTarget.h"
#include "client/PngFile.h"
#include "combat/FPSPlayerController.h"
#include "combat/TPSPlayerController.h"
#include "match/MatchHud.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/GraphicsSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

class MatchHudOffscreen : public Offscreen {};

TEST_F(MatchHudOffscreen, AMatchOnMap04WithANamePlateTheBloodArrowAndTheCountdown) {
    MatchDevices match(kBattleModeTeam, "Map_04");
    MatchDevice& a = match.Join();
    a.LoadMatchScene();
    DropHudStandIns(a.engine);
    match.Step();
    MatchDevice& b = match.Join();
    b.LoadMatchScene();
    match.Step();
    match.StartAll();
    // B plays on the other team: hostile to A.
    ASSERT_NE(a.controller->teamId, b.controller->teamId);
    match.Run(static_cast<float>(GameMaster::GetTimeOfBattle() - 8) - 3.3f, 0.1f);

    a.Activate();
    FPSPlayerController* eye = a.controller->LocalPlayer();
    ASSERT_NE(eye, nullptr);
    const Transform* camera = a.controller->sceneCamera;
    ASSERT_NE(camera, nullptr);
    // B steps in front of A's camera, a little to the right, facing it.
    Vector3 ahead = camera->forward();
    ahead.y = 0;
    const float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    ahead = ahead * (1 / length);
    const Vector3 right{ahead.z, 0, -ahead.x};
    b.Activate();
    FPSPlayerController* other = b.controller->LocalPlayer();
    ASSERT_NE(other, nullptr);
    Vector3 spot = eye->transform().position() + ahead * 7 + right * 1.5f;
    other->transform().SetPosition(spot);
    other->transform().SetRotation(Quaternion::LookRotation(ahead * -1));
    match.Run(0.5f);
    a.Activate();
    ASSERT_EQ(a.controller->RemoteBodyIds().size(), 1u);
    const std::int32_t attacker = a.controller->RemoteBodyIds()[0];
    a.controller->ShowBloodSplatterEffect(false, attacker);
    // A kill a moment ago: the name rises from the head and the coin is on its way.
    const TPSPlayerController* victim = a.controller->FindRemoteBody(attacker);
    ASSERT_NE(victim, nullptr);
    a.controller->ShowEnemyDieEff(victim->HeadPosition(), victim->PlayerName());
    for (int i = 0; i < 20; ++i) match.Step();
    a.Activate();

    auto renderer = FrameRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    GraphicsSettings settings;
    const Vector2 screen{1334, 750};
    OffscreenTarget target(static_cast<int>(screen.x), static_cast<int>(screen.y));
    ASSERT_TRUE(target.isComplete());
    target.Bind();
    // The first frame tells the canvases the screen size; the HUD places the plate on the next.
    renderer->Draw(a.engine, screen, settings);
    match.Step();
    a.Activate();
    renderer->Draw(a.engine, screen, settings);
    const RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    if (const char* folder = std::getenv("SQUADFALL_HUD_SCREENSHOTS"))
        WritePngFile(std::filesystem::path(folder) / "match_map04_plate_blood_countdown.png", image);

    auto* hud = a.controller->GetComponent<MatchHud>();
    ASSERT_NE(hud, nullptr);
    GameObject* plate = hud->NamePlateWidget(attacker);
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->activeInHierarchy()) << "the body in view has its plate on screen";
    const TPSPlayerController* body = a.controller->FindRemoteBody(attacker);
    ASSERT_NE(body, nullptr);
    Label* name = nullptr;
    for (std::size_t i = 0; i < plate->transform().childCount(); ++i) {
        if (Label* found = plate->transform().GetChild(i)->gameObject().GetComponent<Label>()) name = found;
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), body->PlayerName().substr(0, 20));
    EXPECT_GT(name->color.r, name->color.g) << "an enemy's plate is red";
    // The plate sits above the body: higher on screen than the screen's middle row of the body.
    const Canvas* canvas = plate->GetComponent<RectTransform>()->canvas();
    const Vector2 at = plate->GetComponent<RectTransform>()->rect().center() * canvas->scaleFactor();
    EXPECT_GT(at.y, screen.y * 0.5f);
    EXPECT_GT(at.x, screen.x * 0.5f) << "B stands to the right";
    EXPECT_TRUE(a.controller->Ui().IsActive("txtTimeoutCountDown"));
    EXPECT_TRUE(a.engine.Find("bloodDirection", true)->activeInHierarchy());
}

}  // namespace
}  // namespace sf::test
