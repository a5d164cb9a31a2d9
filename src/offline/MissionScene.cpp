/*
 * Each call creates another object; an existing controller is not looked for, so call it once per
 * scene.
 */
#include "offline/MissionScene.h"

#include "offline/GameOfflineController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf {

GameOfflineController* AddGameOfflineController(Engine& engine) {
    return engine.CreateGameObject("GameOfflineController").AddComponent<GameOfflineController>();
}

}  // namespace sf
