// The loading screen at the end of start-up: a panel of scene 0 that, once
// shown, loads the home scene (build index 1) in the background with activation
// held back, fills its progress bar with a value that grows at least one unit
// per second but never shows more than the real load before 90 %, and
// activates the home scene when the bar is full.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace sf {

class Image;

class LoadingHomeScene : public Component {
public:
    static constexpr int kHomeSceneIndex = 1;

    void OnEnable() override;
    void Update() override;

    Image* imageProgressBar = nullptr;
    float realLoading = 0;
    float smoothLoading = 0;
    float loadingComplete = 0;

private:
    std::shared_ptr<SceneLoadOperation> operation;
};

}  // namespace sf
