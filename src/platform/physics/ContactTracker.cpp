/*
 * Compares this step's touching pairs with the stored ones and then stores the new set for the
 * next call. Update must therefore run once per step, while Forget edits the stored set between
 * calls.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>

namespace sf {

std::vector<TrackedContactEvent> ContactTracker::Update(std::vector<ObservedContact> observed) {
    std::map<PairKey, ObservedContact> now;
    for (ObservedContact& contact : observed) {
        // Swapping the ids reverses the pair, so the vectors must change sign with it.
        if (contact.second < contact.first) {
            std::swap(contact.first, contact.second);
            contact.normal = -contact.normal;
            contact.relativeVelocity = -contact.relativeVelocity;
        }
        now.try_emplace(PairKey{contact.first, contact.second}, contact);
    }

    std::vector<TrackedContactEvent> events;
    events.reserve(now.size() + touching.size());
    auto before = touching.begin();
    auto after = now.begin();
    // Both maps are ordered by pair, so one merge pass yields every event in pair order.
    while (before != touching.end() || after != now.end()) {
        // If (1,2) and (1,3) touched before and (1,3) and (2,3) touch now, the pass yields Exit
        // (1,2), Stay (1,3), Enter (2,3).
        if (after == now.end() || (before != touching.end() && before->first < after->first)) {
            events.push_back({PairPhase::Exit, before->second});
            ++before;
        } else if (before == touching.end() || after->first < before->first) {
            events.push_back({PairPhase::Enter, after->second});
            ++after;
        } else {
            events.push_back({PairPhase::Stay, after->second});
            ++before;
            ++after;
        }
    }
    touching = std::move(now);
    return events;
}

void ContactTracker::Forget(BodyId body) {
    std::erase_if(touching, [body](const auto& entry) {
        return entry.first.first == body || entry.first.second == body;
    });
}

}  // namespace sf
