// Scenes of the build list and background scene loads. A scene is a builder
// function that creates its objects; its place in the list is its build index.
// A background load advances one step per frame, stops at progress 0.9 while
// activation is held back, and is done once the scene has been activated.
#pragma once

#include <functional>
#include <string>

namespace sf {

class Engine;

struct SceneDefinition {
    std::string name;
    std::function<void(Engine&)> build;
    // Frames a background load takes before the scene is ready (at least 1).
    int loadFrames = 1;
};

class SceneLoadOperation {
public:
    SceneLoadOperation(int sceneIndex, int loadFrames) : sceneIndex(sceneIndex), loadFrames(loadFrames) {}

    // 0 to 0.9 while loading, 0.9 while activation is held back, 1 once active.
    float progress() const { return progressValue; }
    bool isDone() const { return isDoneValue; }
    bool allowSceneActivation() const { return isActivationAllowed; }
    void SetAllowSceneActivation(bool allow) { isActivationAllowed = allow; }
    int targetSceneIndex() const { return sceneIndex; }

private:
    friend class Engine;

    int sceneIndex;
    int loadFrames;
    int framesLoaded = 0;
    float progressValue = 0;
    bool isDoneValue = false;
    bool isActivationAllowed = true;
};

}  // namespace sf
