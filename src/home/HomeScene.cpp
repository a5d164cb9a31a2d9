/*
 * Builds the home from object files and attaches the page components to the objects they hold. The
 * order matters: the files are loaded, the contents are hung into their page frames, and then the
 * components are added, so a component that looks up its controls by name finds them in place. The
 * pieces are joined by name and the lookups are tested, so a missing object costs its own feature
 * while the rest is still built. The component types used by the files are registered separately,
 * which belongs before the first load.
 */
#include "home/HomeScene.h"

#include <random>

#include "home/HomeArmoryUI.h"
#include "home/HomeBattleUI.h"
#include "home/HomeFriendUI.h"
#include "home/HomeSNS.h"
#include "home/HomeProfile.h"
#include "home/HomeProfileRecovery.h"
#include "home/HomeSettingUI.h"
#include "home/PanelNotificationHome.h"
#include "home/PreviewRotation.h"
#include "layout_editor/LayoutEditorComponentTypes.h"
#include "home/RoomInviteRows.h"
#include "match/JoinRoomManager.h"
#include "match/ListFriendToInvite.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/room/RoomService.h"
#include "session/Localize.h"

namespace sf {

void BuildHomeScene(Engine& engine, const HomeSettings& settings) {
    if (ObjectFileLoader* loader = ObjectFileLoader::Of(engine)) {
        loader->LoadIntoScene(kHomeBackdropPath);
        loader->LoadIntoScene(kHomePanelsPath);
        loader->LoadIntoScene(kArmoryPanelsPath);
        loader->LoadIntoScene(kMissionBoardPath);
        loader->LoadIntoScene(kBattlePagePath);
        loader->LoadIntoScene(kSettingPagePath);
        loader->LoadIntoScene(kFriendPagePath);
        loader->LoadIntoScene(kSocialPagePath);
        loader->LoadIntoScene(kProfilePagePath);
        loader->LoadIntoScene(kLayoutEditorPath);
    } else {
        LogError("Home scene: no object-file loader; the home has no backdrop or panels");
    }
    GameObject* canvas = engine.Find("Canvas", true);
    GameObject* armoryPage = engine.Find("ArmoryUI", true);
    if (canvas != nullptr && armoryPage != nullptr) {
        armoryPage->transform().SetParent(&canvas->transform(), false);
        // The home's popups that open over the armory are drawn after it.
        for (const char* popup : {"TreasuryUI", "PanelNotEnoughCoin", "PanelReloadRewardAds"}) {
            if (GameObject* panel = engine.Find(popup, true)) {
                // Detaching and attaching again puts the popup at the end of the canvas's children
                // even if it was already there. Among themselves the popups keep the array's
                // order, so PanelReloadRewardAds ends up last.
                panel->transform().SetParent(nullptr, false);
                panel->transform().SetParent(&canvas->transform(), false);
            }
        }
    }
    if (armoryPage != nullptr) armoryPage->AddComponent<HomeArmoryUI>();
    // The pages' contents fill the home's page frames, under their close buttons.
    const std::pair<const char*, const char*> contents[] = {{"BattleContent", "BattleUI"},
                                                            {"SettingContent", "SettingUI"},
                                                            {"FriendContent", "FriendUI"},
                                                            {"SNSContent", "SNSUI"},
                                                            {"NoticeContent", "panelPushNotification"},
                                                            {"ProfileContent", "ProfileUI"}};
    // A pair with either side missing is left as it is. Without FriendContent, for example,
    // FriendUI receives no contents but still gets its component below.
    for (const auto& [content, page] : contents) {
        GameObject* contentObject = engine.Find(content, true);
        GameObject* pageObject = engine.Find(page, true);
        if (contentObject == nullptr || pageObject == nullptr) continue;
        contentObject->transform().SetParent(&pageObject->transform(), false);
    }
    if (GameObject* battlePage = engine.Find("BattleUI", true)) battlePage->AddComponent<HomeBattleUI>();
    if (GameObject* friendPage = engine.Find("FriendUI", true)) friendPage->AddComponent<HomeFriendUI>();
    if (GameObject* socialPage = engine.Find("SNSUI", true)) socialPage->AddComponent<HomeSNS>();
    if (GameObject* notice = engine.Find("panelPushNotification", true)) notice->AddComponent<PanelNotificationHome>();
    // Two components share this page: the settings controls and the account recovery.
    if (GameObject* settingPage = engine.Find("SettingUI", true)) {
        settingPage->AddComponent<HomeSettingUI>();
        settingPage->AddComponent<HomeProfileRecovery>();
    }
    if (GameObject* profilePage = engine.Find("ProfileUI", true)) profilePage->AddComponent<HomeProfile>();
    // The board opens from the home's buttons (or at load after an offline mission).
    if (GameObject* board = engine.Find("MissionUI", true)) board->SetActive(false);
    // The battle page and the map shortcuts join rooms through the live JoinRoomManager.
    if (Services::Has<RoomService>()) {
        auto* join = engine.CreateGameObject("JoinRoomManager").AddComponent<JoinRoomManager>();
        // A joined room opens the invite list, whose play button loads the room's map.
        if (ListFriendToInvite* invite = ListFriendToInvite::AddToScene(engine)) {
            // The rows are connected before the list is handed to the join manager, so they are
            // ready when a joined room opens it.
            ConnectRoomInviteRows(engine, *invite, std::random_device{}());
            join->ListFriendInviteUI = &invite->gameObject();
        }
    }
    // Added after the page components, so the pages are complete by the time the controller
    // exists.
    engine.CreateGameObject("HomeController").AddComponent<HomeController>(settings);
    Log("Home scene loaded");
}

// The settings are moved into the closure, which then owns them. The caller's object need not
// outlive this call, and each build reads the same unchanged values.
SceneDefinition HomeSceneDefinition(HomeSettings settings) {
    return {"Home", [settings = std::move(settings)](Engine& engine) { BuildHomeScene(engine, settings); }};
}

// Ties the type and property names written in object files to C++ types and members, so renaming a
// string here breaks the files that use it. Plain floats and vectors go through member pointers; a
// lambda is used where the value needs its own assignment or conversion.
void RegisterHomeComponentTypes(ComponentRegistry& registry) {
    registry.Register<Localize>("Localize").String("key", [](Localize& localize, const std::string& key) {
        localize.key = key;
    });
    registry.Register<PlayerAtHome>("PlayerAtHome");
    registry.Register<RotateCharacter>("RotateCharacter").Float("rotateByX", &RotateCharacter::rotateByX);
    // A reference arrives as a game object while the component keeps a transform, hence the
    // conversion. A null target is stored as null instead of being dereferenced.
    registry.Register<RotateCharacterAndBG>("RotateCharacterAndBG")
        .Float("rotateByX", &RotateCharacterAndBG::rotateByX)
        .Float("defaultRotate", &RotateCharacterAndBG::defaultRotate)
        .Reference("player", [](RotateCharacterAndBG& rotate, GameObject* target) {
            rotate.player = target ? &target->transform() : nullptr;
        })
        .Reference("worldBG", [](RotateCharacterAndBG& rotate, GameObject* target) {
            rotate.worldBG = target ? &target->transform() : nullptr;
        });
    registry.Register<RotateCameraHome>("RotateCameraHome")
        .Vec3("centerPoint", &RotateCameraHome::centerPoint)
        .Float("speed", &RotateCameraHome::speed);
    // Needed because the layout editor's object file is loaded as part of this scene.
    RegisterLayoutEditorComponentTypes(registry);
}

}  // namespace sf
