// Contact and trigger events, computed once per fixed step from the pairs that
// touch after the step and compared with the pairs of the step before.
// A pair is reported once; `first` has the lower body id. A removed body's pairs
// end silently (its owner is gone), a disabled or moved-away one gets Exit.
#pragma once

#include "base/Math.h"
#include "platform/physics/PhysicsQueries.h"

namespace sf {

struct ContactEvent {
    ColliderRef first;
    ColliderRef second;
    Vector3 point;             // deepest contact point, world space
    Vector3 normal;            // points from second toward first
    Vector3 relativeVelocity;  // velocity of first minus second at the point

    // The same contact seen from the second collider.
    ContactEvent Swapped() const { return {second, first, point, -normal, -relativeVelocity}; }
};

// Called by PhysicsWorld::Step after the solver ran; the world may be queried
// and bodies added or removed from inside (removals take effect after the step).
class ContactListener {
public:
    virtual ~ContactListener() = default;

    virtual void OnContactEnter(const ContactEvent&) {}
    virtual void OnContactStay(const ContactEvent&) {}
    virtual void OnContactExit(const ContactEvent&) {}
    virtual void OnTriggerEnter(const ContactEvent&) {}
    virtual void OnTriggerStay(const ContactEvent&) {}
    virtual void OnTriggerExit(const ContactEvent&) {}
};

}  // namespace sf
