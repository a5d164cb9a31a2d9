// The loading screen of a match map: loads the scene named `mapId` in the background
// with activation held back, and fills a bar that follows the real progress while it
// is below 0.9, never grows faster than one full bar a second, and lets the scene in
// only once the bar is full. One of three health notices is shown at random.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace sf {

class Image;

class LoadingInGameScene : public Component {
public:
    void Start() override;
    void Update() override;

    void SeedRandom(std::uint32_t seed) { random.seed(seed); }

    std::string mapId;
    Image* imageProgressBar = nullptr;
    GameObject* txtHealthNotice1 = nullptr;
    GameObject* txtHealthNotice2 = nullptr;
    GameObject* txtHealthNotice3 = nullptr;

    float realLoading = 0;
    float smoothLoading = 0;
    float loadingComplete = 0;

private:
    std::shared_ptr<SceneLoadOperation> operation;
    std::mt19937 random{std::random_device{}()};
};

}  // namespace sf
