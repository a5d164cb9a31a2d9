// A team battle on a shipped map with nothing built in code but the HUD: the
// map, the first-person player, the remote bodies and their weapons all come
// from data/ through the real loader, as the game builds them.
#include <gtest/gtest.h>

#include "MatchDevices.h"
#include "combat/FPSPlayerController.h"
#include "combat/FirearmBehaviour.h"
#include "combat/TPSPlayerController.h"
#include "combat/TPSWeaponBehaviour.h"
#include "platform/character/CharacterController.h"
#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WidgetLookup.h"

namespace sf::test {
namespace {

// Plays matches from the shipped data and checks the objects that come out, with TemplateErrors
// picking the log messages that concern templates. The first test joins two devices, starts the
// match, looks at each device's own player and then at the body each one shows for the other. The
// second keeps one device at the start panel until its button is pressed. Errors without any of
// the filter's three texts do not fail the first test.
std::vector<std::string> TemplateErrors(const std::vector<std::string>& errors) {
    std::vector<std::string> found;
    for (const std::string& error : errors) {
        if (error.find("makes no") != std::string::npos || error.find(".json") != std::string::npos ||
            error.find("template") != std::string::npos)
            found.push_back(error);
    }
    return found;
}

TEST(DataTemplatesMatch, OnMap04EachDeviceSpawnsItsPlayerAndSeesTheOtherAsOneBodyFromData) {
    // Made before the match, so messages logged while the map, players and weapons are built are
    // captured too.
    const LogCapture capture;
    MatchDevices match(kBattleModeTeam, "Map_04");
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();

    for (MatchDevice* device : {&a, &b}) {
        SCOPED_TRACE(device->name);
        const FPSPlayerController* player = device->controller->LocalPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->gameObject().name(), "FPSPlayer");
        EXPECT_NE(player->GetComponent<CharacterController>(), nullptr);
        // Compares pointers, so the field must hold the component on the player's own object;
        // another CharacterController would not do. The transform view below is checked the same
        // way.
        EXPECT_EQ(player->rigi, player->GetComponent<CharacterController>());
        ASSERT_NE(player->playerCamera, nullptr);
        EXPECT_EQ(player->playerCamera->gameObject().name(), "CameraPos");
        EXPECT_EQ(player->m_TransformView, player->GetComponent<RoomTransformView>());
        // The rifle in hand is the data row's gun, with its muzzle.
        const auto* rifle = dynamic_cast<const GunController*>(player->GetScriptCurrWeapon());
        // The cast gives null both for an empty hand and for a weapon that is not a gun, so this
        // one assertion covers both before the fields are read.
        ASSERT_NE(rifle, nullptr);
        EXPECT_EQ(rifle->weaponId, 1101);
        ASSERT_NE(rifle->firePos, nullptr);
        EXPECT_EQ(rifle->firePos->gameObject().name(), "Muzzle");
        EXPECT_TRUE(rifle->HasStats());
    }

    // Both directions are checked, since a body may be built rightly on one device and wrongly on
    // the other.
    for (auto [viewer, owner] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        SCOPED_TRACE(viewer->name + " sees " + owner->name);
        // The list must equal the other player's id exactly: a body for the viewer itself, or a
        // second body for the owner, fails here.
        EXPECT_EQ(viewer->controller->RemoteBodyIds(),
                  std::vector<std::int32_t>{owner->controller->playerId});
        const TPSPlayerController* body = viewer->controller->FindRemoteBody(owner->controller->playerId);
        ASSERT_NE(body, nullptr);
        // rfind from position 0 can match at the start alone, so this is a prefix test: the name
        // must begin with "tps_3", and what follows is free.
        EXPECT_EQ(body->gameObject().name().rfind("tps_3", 0), 0u) << body->gameObject().name();
        EXPECT_EQ(body->PlayerName(), owner->name);
        ASSERT_NE(body->headCollider, nullptr);
        EXPECT_EQ(body->headCollider->gameObject().name(), "EnemyHead");
        ASSERT_NE(body->nameText, nullptr);
        EXPECT_EQ(body->nameText->text(), owner->name);
        ASSERT_NE(body->WeaponPos, nullptr);
        EXPECT_EQ(body->WeaponPos->gameObject().name(), "WeaponPos");
        // The rifle slot is shown in the hand, built from the remote weapon row.
        const TPSWeaponBehaviour* held = body->ScriptCurrWeapon();
        ASSERT_NE(held, nullptr);
        EXPECT_NE(dynamic_cast<const TPSGunController*>(held), nullptr);
        EXPECT_EQ(held->transform().parent(), body->WeaponPos);
    }
    // Compared with an empty list instead of testing empty(), so a failure prints the messages
    // themselves.
    EXPECT_EQ(TemplateErrors(capture.Errors()), std::vector<std::string>{});
}

TEST(DataTemplatesMatch, ATeamBattleWaitsOnTheStartPanelFromDataAndItsButtonSpawnsThePlayer) {
    MatchDevices match(kBattleModeTeam, "Map_08");
    MatchDevice& a = match.Join();
    a.LoadMatchScene();
    // Dropped after the scene has loaded and before the first run, so that the panel found below
    // comes from data. This is why the test uses Join and LoadMatchScene apart instead of
    // JoinAndLoad.
    DropHudStandIns(a.engine);
    match.Run(0.2f);
    a.Activate();
    GameObject* panel = a.engine.Find("PanelStartBattle", true);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->GetComponent<RectTransform>(), nullptr) << "the panel from data, not a stand-in";
    EXPECT_TRUE(panel->activeInHierarchy());
    // Without this check the last one would also pass for a player that had spawned before the
    // press.
    EXPECT_EQ(a.controller->LocalPlayer(), nullptr) << "nobody spawns before the press";
    ASSERT_TRUE(ClickButton(a.engine, "btnStartBattle"));
    match.Run(0.2f);
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_NE(a.controller->LocalPlayer(), nullptr);
    // The panel a death shows, with its countdown, comes from data too and waits hidden.
    for (const char* name : {"UIPanelKilled", "TxtCountDownRespaw"}) {
        // Searched with the flag that also finds hidden objects, because the death panel must
        // exist now although it is not active until a death.
        GameObject* widget = a.engine.Find(name, true);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_NE(widget->GetComponent<RectTransform>(), nullptr) << name;
    }
    EXPECT_FALSE(a.controller->Ui().IsActive("UIPanelKilled"));
}

}  // namespace
}  // namespace sf::test
