/*
 * Starts the home scene's load on enabling, then moves the bar each frame and lets the scene
 * activate once the bar reaches 1.
 */
#include "session/LoadingHomeScene.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace sf {

void LoadingHomeScene::OnEnable() {
    // Showing the panel again must not start a second load.
    if (operation) return;
    engine().SetTargetFrameRate(60);
    realLoading = smoothLoading = loadingComplete = 0;
    operation = engine().LoadSceneAsync(kHomeSceneIndex);
    if (operation) operation->SetAllowSceneActivation(false);
}

void LoadingHomeScene::Update() {
    if (!operation) return;
    smoothLoading += engine().time().deltaTime;
    realLoading = operation->isDone() ? 1.0f : operation->progress();
    // At a real load of 0.5, a smooth value of 0.7 drops back to 0.5; from 0.9 on, time alone
    // fills the bar.
    const float shown = realLoading < smoothLoading && realLoading < 0.9f ? realLoading : smoothLoading;
    smoothLoading = std::min(shown, 1.0f);
    loadingComplete = smoothLoading;
    if (imageProgressBar != nullptr) imageProgressBar->SetFillAmount(loadingComplete);
    if (loadingComplete >= 1.0f && !operation->allowSceneActivation()) {
        Log("Load home scene");
        operation->SetAllowSceneActivation(true);
    }
}

}  // namespace sf
