// The push of an explosion, on objects spawned where something blows up: on
// start it plays one of its clips (never the same one twice in a row), pushes
// every rigid body within `radius` away and upward (upward modifier 3), tells
// each collider's object and its parents "Damage" through DamageReceiver, and
// removes its own object after `waitTime` seconds.
#pragma once

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

namespace sf {

class Rigidbody;

// Whatever an explosion's "Damage" message reaches; objects without one ignore it.
class DamageReceiver {
public:
    virtual ~DamageReceiver() = default;
    virtual void Damage(float amount) = 0;
};

class ExplosionForce : public Component {
public:
    static constexpr float kUpwardsModifier = 3.0f;

    float radius = 5;
    float power = 200;
    float waitTime = 5;
    float damage = 150;
    AudioSource* myaudio = nullptr;  // looked up on this object on start
    std::vector<AudioClip> explodeSounds;

    // A push like a blast of `power` at `center` reaching `radius`: the force
    // falls linearly to 0 at the radius, and points from a centre moved
    // `upwardsModifier` down, so bodies are lifted as well as pushed away.
    static void AddExplosionForce(Rigidbody& body, float power, Vector3 center, float radius,
                                  float upwardsModifier);

    void Start() override;

private:
    void PlayClip();
};

}  // namespace sf
