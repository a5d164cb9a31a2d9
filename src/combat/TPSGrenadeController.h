// The grenade a remote body is seen throwing: it flies, bursts after 2 s with
// its sound and explosion effect, and is gone 4 s later. It deals no damage;
// the thrower's own device resolves the explosion.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace sf {

class AudioSource;
class GameObject;

class TPSGrenadeController : public Component {
public:
    static constexpr float kFuseSeconds = 2.0f;
    static constexpr float kEffectSeconds = 3.0f;
    static constexpr float kRemoveSeconds = 4.0f;

    GameObject* model = nullptr;
    std::string expEffectTemplate;  // resource path of the explosion effect
    AudioSource* soundEffect = nullptr;

    void Start() override;

private:
    Routine Explode();
};

}  // namespace sf
