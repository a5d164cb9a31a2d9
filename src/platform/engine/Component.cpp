/*
 * Forwards a component's requests to the engine reached through its owner: activation to the
 * life-cycle methods, routines to the scheduler, named calls to the delayed-call list. The
 * component passes itself as the key, so its routines and calls can be found and stopped without
 * touching those of others. The owner must be set before anything here reaches for the engine.
 */
#include "platform/engine/Component.h"

#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {

Transform& Component::transform() const { return owner->transform(); }

Engine& Component::engine() const { return owner->engine(); }

void Component::SetEnabled(bool enable) {
    if (isEnabled == enable || isFreed) return;
    // Stored before the activity check, so a component on an inactive object, or one not attached
    // yet, keeps the new state for when its object becomes active.
    isEnabled = enable;
    if (!owner || !owner->activeInHierarchy()) return;
    if (enable) {
        engine().ActivateComponent(*this);
    } else {
        engine().DeactivateComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return isEnabled && !isFreed && owner && owner->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // Only the object's activity counts here: a disabled component on an active object may start
    // routines.
    if (isFreed || !owner->activeInHierarchy()) {
        LogError("StartCoroutine on '" + owner->name() + "': the object is inactive");
        return {};
    }
    return engine().routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (handle.isValid()) engine().routines().Stop(handle);
}

void Component::StopAllCoroutines() { engine().routines().StopAllOwnedBy(this); }

bool Component::IsRoutineRunning(RoutineHandle handle) const { return engine().routines().IsRunning(handle); }

void Component::Invoke(std::string name, float seconds, std::function<void()> call) {
    if (isFreed) return;
    // Rate 0 marks a single run.
    engine().delayedCalls().Schedule(this, std::move(name), seconds, 0, std::move(call));
}

void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call) {
    if (isFreed) return;
    // Refused here because Schedule would take a rate of 0 as a single call.
    if (rate <= 0) {
        LogError("InvokeRepeating of '" + name + "' needs a positive rate");
        return;
    }
    engine().delayedCalls().Schedule(this, std::move(name), delay, rate, std::move(call));
}

void Component::CancelInvoke(std::string_view name) { engine().delayedCalls().Cancel(this, name); }

void Component::CancelInvoke() { engine().delayedCalls().CancelAll(this); }

bool Component::IsInvoking(std::string_view name) const {
    return engine().delayedCalls().IsScheduled(this, name);
}

bool Component::IsInvoking() const { return engine().delayedCalls().HasAny(this); }

void Component::Destroy(GameObject& target, float delaySeconds) const {
    engine().Destroy(target, delaySeconds);
}

void Component::Destroy(Component& target, float delaySeconds) const {
    engine().Destroy(target, delaySeconds);
}

}  // namespace sf
