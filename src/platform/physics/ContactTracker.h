// Turns the set of touching pairs seen after each step into enter / stay / exit
// events by comparing it with the set of the step before. Knows nothing of
// Bullet, so the pairing rules can be read (and tested) on their own.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "base/Math.h"
#include "platform/physics/BodyDescription.h"

namespace sf {

enum class PairPhase { Enter, Stay, Exit };

struct ObservedContact {
    BodyId first = BodyId::None;  // the lower id of the pair
    BodyId second = BodyId::None;
    bool isTrigger = false;
    Vector3 point;
    Vector3 normal;  // from second toward first
    Vector3 relativeVelocity;
};

struct TrackedContactEvent {
    PairPhase phase = PairPhase::Enter;
    ObservedContact contact;
};

class ContactTracker {
public:
    // `observed` is what touches now, in any order; a pair seen twice keeps its
    // first sighting. Events come in pair order; an exit carries the pair's last
    // known point, normal and velocity.
    std::vector<TrackedContactEvent> Update(std::vector<ObservedContact> observed);
    // Drops every pair of `body` without an exit (its owner is gone).
    void Forget(BodyId body);
    std::size_t TouchingCount() const { return touching.size(); }

private:
    using PairKey = std::pair<BodyId, BodyId>;
    std::map<PairKey, ObservedContact> touching;
};

}  // namespace sf
