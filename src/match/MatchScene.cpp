#include "match/MatchScene.h"

#include "match/FriendRoomPanel.h"
#include "match/GameController.h"
#include "match/MatchHud.h"
#include "match/MatchResults.h"
#include "match/ReconnectController.h"
#include "platform/engine/Engine.h"

namespace sf {

GameController* AddGameController(Engine& engine) {
    GameObject& holder = engine.CreateGameObject("GameController");
    // Set before the component wakes: Awake already works with the camera's scene.
    GameObject* camera = engine.FindWithTag("MainCamera");
    if (camera) {
        GameObject& parking = engine.CreateGameObject("sceneCameraStartPos");
        parking.transform().SetPositionAndRotation(camera->transform().position(),
                                                   camera->transform().rotation());
    }
    auto* controller = holder.AddComponent<GameController>();
    if (camera) {
        controller->sceneCamera = &camera->transform();
        controller->sceneCameraStartPos = &engine.Find("sceneCameraStartPos", true)->transform();
    }
    // The HUD comes with its panel; scenes built without the UI data run the match bare.
    // Built before the controller starts: it finds its panels once, at its start.
    if (engine.templates().Contains(MatchHud::kPanelTemplate)) {
        engine.Instantiate(MatchHud::kPanelTemplate, {}, Quaternion::Identity());
        for (const char* panel : {MatchHud::kStartTemplate, MatchHud::kKilledTemplate}) {
            if (engine.templates().Contains(panel)) engine.Instantiate(panel, {}, Quaternion::Identity());
        }
        holder.AddComponent<MatchHud>();
    }
    if (engine.templates().Contains(MatchHud::kResultTemplate)) {
        engine.Instantiate(MatchHud::kResultTemplate, {}, Quaternion::Identity());
        holder.AddComponent<MatchResults>();
    }
    if (engine.templates().Contains(ReconnectController::kPanelTemplate))
        engine.Instantiate(ReconnectController::kPanelTemplate, {}, Quaternion::Identity());
    if (engine.templates().Contains(FriendRoomPanel::kPanelTemplate)) holder.AddComponent<FriendRoomPanel>();
    return controller;
}

}  // namespace sf
