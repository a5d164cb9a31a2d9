/*
 * Loads the match scene behind a progress bar. Start begins the load with activation held back;
 * Update fills the bar, then allows activation and lets go of the operation.
 */
#include "match/LoadingInGameScene.h"

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"

namespace sf {

void LoadingInGameScene::Start() {
    engine().SetTargetFrameRate(60);
    // Four equal draws for three notices: 0 and 1 both show the first, so it appears half the
    // time.
    const int notice = std::uniform_int_distribution<int>(0, 3)(random);
    if (txtHealthNotice1) txtHealthNotice1->SetActive(notice <= 1);
    if (txtHealthNotice2) txtHealthNotice2->SetActive(notice == 2);
    if (txtHealthNotice3) txtHealthNotice3->SetActive(notice == 3);
    realLoading = 0;
    loadingComplete = 0;
    smoothLoading = 0;
    Log("Loading scene " + mapId);
    operation = engine().LoadSceneAsync(mapId);
    if (operation) operation->SetAllowSceneActivation(false);
}

void LoadingInGameScene::Update() {
    smoothLoading += engine().time().deltaTime;
    if (operation) realLoading = operation->isDone() ? 1.0f : operation->progress();
    // Real progress 0.4 holds a timed 0.6 back to 0.4. From 0.9 on, time alone carries the bar to
    // 1.
    float bar = realLoading < smoothLoading && realLoading < 0.9f ? realLoading : smoothLoading;
    loadingComplete = bar;
    smoothLoading = bar;
    if (bar >= 1) {
        bar = 1;
        loadingComplete = 1;
    }
    if (imageProgressBar) imageProgressBar->SetFillAmount(bar);
    if (loadingComplete >= 1 && operation) {
        operation->SetAllowSceneActivation(true);
        operation.reset();
    }
}

}  // namespace sf
