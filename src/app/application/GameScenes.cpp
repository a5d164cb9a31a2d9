#include "app/application/GameScenes.h"

#include "app/application/MapWalker.h"
#include "home/HomeScene.h"
#include "match/JoinRoomManager.h"
#include "match/MapScenes.h"

namespace sf {

std::vector<SceneDefinition> GameScenes() {
    // The start-up scene is empty until the hub is built on it; an empty scene
    // makes the game stop after its first frame.
    return {{"Start", [](Engine&) {}}};
}

std::vector<SceneDefinition> WithHomeScene(std::vector<SceneDefinition> scenes) {
    if (scenes.size() < 2) scenes.resize(2);
    HomeSettings home;
    // The home's map shortcuts join through the room manager of the home scene, when one lives.
    home.hooks.joinRoom = [](const std::string& mapId) {
        JoinRoomManager::CallJointToRoom(false, mapId, "");
    };
    scenes[1] = HomeSceneDefinition(std::move(home));
    return scenes;
}

SceneDefinition MapWalkScene(const std::string& mapId) {
    return {mapId, [mapId](Engine& engine) {
                BuildMapScene(engine, mapId);
                SpawnMapWalker(engine);
            }};
}

}  // namespace sf
