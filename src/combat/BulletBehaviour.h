// A visual bullet in flight; it never deals damage (the firing weapon's ray
// already did). When it touches a surface or a hit volume it casts the line of
// fire again from where it started, marks the first surface that line meets on
// the shot layers, and is destroyed; anything else it flies through. The three
// kinds differ in whose shot they show:
//   BulletController        the local player's shots online  (marks are local)
//   BulletOfflineController the local player's shots offline (marks are local)
//   TPSBulletController     other players' shots             (culled by distance,
//                           and draws the wound blood the shooter's device drew)
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"

namespace sf {

class BulletBehaviour : public Component {
public:
    static constexpr float kLineOfFireLength = 100.0f;

    // The bullet's position when it started flying.
    Vector3 startPos;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(GameObject& other) override;

protected:
    explicit BulletBehaviour(bool isLocal) : isLocal(isLocal) {}

private:
    void Touch(const GameObject& other);

    const bool isLocal;
    bool hasLanded = false;
};

class BulletController : public BulletBehaviour {
public:
    BulletController() : BulletBehaviour(true) {}
};

class BulletOfflineController : public BulletBehaviour {
public:
    BulletOfflineController() : BulletBehaviour(true) {}
};

class TPSBulletController : public BulletBehaviour {
public:
    TPSBulletController() : BulletBehaviour(false) {}
};

}  // namespace sf
