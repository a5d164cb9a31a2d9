// Builds the two scenes of the hand-over: scene 0, the start-up scene (the hub's
// object with its remote configuration and start-up components, which survives
// every later load; the three status lines, the busy indicator, the error panel
// with Retry and Skip, the gender panel and the home loading screen), and,
// until the home menu exists, a home scene that only reports that it was reached.
#pragma once

#include "platform/engine/Scene.h"
#include "platform/remote_config/RemoteConfig.h"
#include "session/GameMasterStartUp.h"

namespace sf {

class CheckedPrefs;

struct StartUpSceneSettings {
    StartUpSettings startUp;
    RemoteConfig* remoteConfig = nullptr;  // null: the remote values keep their defaults
    CheckedPrefs* remoteConfigCache = nullptr;
    // Adds the run's own components to the hub's object (service pumps and the like).
    std::function<void(GameObject& hub)> decorateHub;
};

void BuildStartUpScene(Engine& engine, const StartUpSceneSettings& settings);
void BuildHomeHandOverScene(Engine& engine);

// Scene 0 and scene 1 as build-list entries; the settings are copied into the builder.
SceneDefinition StartUpSceneDefinition(StartUpSceneSettings settings);
SceneDefinition HomeHandOverSceneDefinition();

}  // namespace sf
