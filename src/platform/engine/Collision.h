// What a contact hands to OnCollisionEnter/Stay/Exit. The physics glue fills it
// for each side of a contact; it is only valid during the callback.
#pragma once

#include "base/Math.h"

namespace sf {

class GameObject;

struct Collision {
    GameObject* gameObject = nullptr;  // the other object of the contact
    Vector3 point;                     // a contact point in world space
    Vector3 normal;                    // contact normal, pointing from the other object to this one
    Vector3 relativeVelocity;          // velocity of the other object relative to this one
};

enum class ContactPhase { Enter, Stay, Exit };

}  // namespace sf
