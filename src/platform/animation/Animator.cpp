/*
 * Runs a layered state machine for animation over a shared table of typed parameters. Update
 * advances each layer's time and fade, moves the object, raises the clip events passed on the way
 * and then tries the transitions, in that order. Play, CrossFade and the transitions all change
 * state through Enter, which restarts the layer's clock and event cursor. ApplyPose reads those
 * times and turns the bones, so it shows the current frame only when called after Update.
 * Controllers are read once Awake has run; without one, parameters and Play still work, but Update
 * and ApplyPose do nothing.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationLibrary.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf {
namespace {

// Layers a controller may have; a wider index is a caller's mistake.
constexpr int kMaxLayers = 32;

// The index is Value's variant index, so the names must keep the order of the variant's
// alternatives.
const char* TypeName(std::size_t index) {
    static const char* const names[] = {"bool", "float", "int", "trigger"};
    return names[index];
}

// Gives CurrentState something that outlives the call to refer to when the layer does not exist.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// The first accepted value fixes the parameter's type; later ones must hold the same variant
// alternative.
void Animator::SetParameter(std::string_view name, Value value) {
    if (name.empty()) {
        LogError("Animator: a parameter needs a name");
        return;
    }
    // A NaN or infinity would spread through StateSpeed into a layer's time and upset the
    // comparisons in Holds.
    if (const float* number = std::get_if<float>(&value); number && !std::isfinite(*number)) {
        LogError("Animator: float parameter \"" + std::string(name) + "\" must be finite");
        return;
    }
    const auto found = parameters.find(name);
    if (found == parameters.end()) {
        parameters.emplace(std::string(name), value);
    } else if (found->second.index() != value.index()) {
        LogError("Animator: parameter \"" + std::string(name) + "\" is a " + TypeName(found->second.index()) +
                 ", not a " + TypeName(value.index()));
        return;
    } else {
        found->second = value;
    }
    // Reached only by accepted values, so a refused set is not counted. Setting a trigger that is
    // already set counts again; a reset does not.
    if (const Trigger* trigger = std::get_if<Trigger>(&value); trigger && trigger->isSet) {
        auto count = triggerCounts.find(name);
        if (count == triggerCounts.end()) count = triggerCounts.emplace(std::string(name), 0).first;
        ++count->second;
    }
}

const Animator::Value* Animator::Find(std::string_view name) const {
    const auto found = parameters.find(name);
    return found == parameters.end() ? nullptr : &found->second;
}

bool Animator::GetBool(std::string_view name) const {
    const Value* value = Find(name);
    const bool* found = value ? std::get_if<bool>(value) : nullptr;
    return found && *found;
}

float Animator::GetFloat(std::string_view name) const {
    const Value* value = Find(name);
    const float* found = value ? std::get_if<float>(value) : nullptr;
    return found ? *found : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const Value* value = Find(name);
    const int* found = value ? std::get_if<int>(value) : nullptr;
    return found ? *found : 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Value* value = Find(name);
    const Trigger* found = value ? std::get_if<Trigger>(value) : nullptr;
    return found && found->isSet;
}

bool Animator::ConsumeTrigger(std::string_view name) {
    if (!IsTriggerSet(name)) return false;
    parameters.find(name)->second = Trigger{false};
    return true;
}

int Animator::TriggerCount(std::string_view name) const {
    const auto found = triggerCounts.find(name);
    return found == triggerCounts.end() ? 0 : found->second;
}

// Creates the layer on first use, the base layer at weight 1 and the others at 0. Null only for an
// index out of range. The const overload never creates, so reading an unknown layer leaves no
// trace.
Animator::Layer* Animator::LayerAt(int layer, const char* operation) {
    if (layer < 0 || layer >= kMaxLayers) {
        LogError(std::string("Animator::") + operation + ": layer must be 0-" +
                 std::to_string(kMaxLayers - 1) + ", got " + std::to_string(layer));
        return nullptr;
    }
    auto found = layers.find(layer);
    if (found == layers.end())
        found = layers.emplace(layer, Layer{{}, {}, layer == kBaseLayer ? 1.0f : 0.0f}).first;
    return &found->second;
}

const Animator::Layer* Animator::LayerAt(int layer) const {
    const auto found = layers.find(layer);
    return found == layers.end() ? nullptr : &found->second;
}

void Animator::Play(std::string_view stateName, int layer) { CrossFade(stateName, 0, layer); }

// Every refusal returns before Enter, so the playing state goes on undisturbed. Without a
// controller there is no list to check against, and any non-empty name is accepted.
void Animator::CrossFade(std::string_view stateName, float seconds, int layer) {
    if (!LayerAt(layer, "Play")) return;
    if (stateName.empty()) {
        LogError("Animator::Play: a state needs a name");
        return;
    }
    if (controllerValue && !StateOf(layer, stateName)) {
        LogError("Animator::Play: no state \"" + std::string(stateName) + "\" in layer " + std::to_string(layer) +
                 " of " + controllerValue->path);
        return;
    }
    // Negative, infinite and NaN durations become 0, which Enter treats as a jump.
    Enter(layer, stateName, std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f);
}

// The layer index must be in range, as the result of LayerAt is used unchecked.
void Animator::Enter(int layerIndex, std::string_view stateName, float fadeSeconds) {
    Layer& target = *LayerAt(layerIndex, "Play");
    // The outgoing state and its time are copied before they are overwritten below. Only one
    // source is kept: a fade begun during another starts from the state that was fading in. A
    // layer with no state yet has nothing to fade from and jumps.
    if (fadeSeconds > 0 && !target.state.empty()) {
        target.fadeFrom = target.state;
        target.fadeFromTime = target.time;
        target.fadeSeconds = fadeSeconds;
        target.fadeElapsed = 0;
    } else {
        target.fadeFrom.clear();
        target.fadeSeconds = 0;
    }
    target.state = std::string(stateName);
    target.time = 0;
    // Below 0, so that an event at time 0 still counts as not yet raised.
    target.eventCursor = -1;
    if (target.history.size() == kHistoryLength) target.history.erase(target.history.begin());
    target.history.push_back(target.state);
}

float Animator::StateTime(int layer) const {
    const Layer* found = LayerAt(layer);
    return found ? found->time : 0.0f;
}

// Not wrapped for loops: 3 seconds into a 2 second clip gives 1.5. Without a clip the length
// counts as 1, so the result is plain seconds.
float Animator::NormalizedTime(int layer) const {
    const Layer* found = LayerAt(layer);
    if (!found) return 0;
    const AnimatorState* state = StateOf(layer, found->state);
    const float length = state && state->clip ? state->clip->length : 1.0f;
    return found->time / length;
}

const std::string& Animator::CurrentState(int layer) const {
    const Layer* found = LayerAt(layer);
    return found ? found->state : EmptyText();
}

const std::vector<std::string>& Animator::PlayedStates(int layer) const {
    static const std::vector<std::string> none;
    const Layer* found = LayerAt(layer);
    return found ? found->history : none;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer == kBaseLayer) return;  // the base layer is always fully on
    if (!std::isfinite(weight)) {
        LogError("Animator::SetLayerWeight: weight must be finite");
        return;
    }
    if (Layer* target = LayerAt(layer, "SetLayerWeight")) target->weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    if (layer == kBaseLayer) return 1.0f;
    const Layer* found = LayerAt(layer);
    return found ? found->weight : 0.0f;
}

bool Animator::SetController(std::string_view path) {
    if (!isAwakeValue) {
        controller = std::string(path);
        return true;  // read when the animator wakes, where the resource root is known
    }
    // The new data is fetched before anything changes, so a failed load keeps the former
    // controller, path and layers.
    auto data = AnimationLibrary::Shared().ControllerAt(engine().resources(), path);
    if (!data) return false;
    // Awake passes a view of this very member; building a new string first keeps the view readable
    // until the copy is made.
    controller = std::string(path);
    controllerValue = std::move(data);
    for (const auto& [name, parameter] : controllerValue->parameters) {
        if (Find(name)) continue;  // a value set before the controller came stays
        switch (parameter.type) {
            case ParameterType::Bool: SetBool(name, parameter.value != 0); break;
            case ParameterType::Float: SetFloat(name, parameter.value); break;
            case ParameterType::Int: SetInteger(name, static_cast<int>(parameter.value)); break;
            // Declares the trigger unset, which fixes its type without adding to its count.
            case ParameterType::Trigger: ResetTrigger(name); break;
        }
    }
    // Drops the old times, fades and histories too, since they belong to the former controller's
    // states.
    layers.clear();
    for (std::size_t i = 0; i < controllerValue->layers.size(); ++i) {
        Enter(static_cast<int>(i), controllerValue->layers[i].entry, 0);
        SetLayerWeight(static_cast<int>(i), controllerValue->layers[i].weight);
    }
    return true;
}

void Animator::Awake() {
    isAwakeValue = true;
    if (!controller.empty()) SetController(controller);
}

// The pointer lies inside the controller data and holds only as long as controllerValue keeps that
// data. Null without a controller, or for an unknown layer or state.
const AnimatorState* Animator::StateOf(int layerIndex, std::string_view name) const {
    if (!controllerValue || layerIndex < 0 || layerIndex >= static_cast<int>(controllerValue->layers.size())) return nullptr;
    const auto& states = controllerValue->layers[static_cast<std::size_t>(layerIndex)].states;
    const auto found = states.find(name);
    return found == states.end() ? nullptr : &found->second;
}

// The parameter scales the state's own speed: 1.5 with a parameter at 2 plays at 3. One that is
// missing or not a float reads as 0, so the state stands still.
float Animator::StateSpeed(const AnimatorState& state) const {
    return state.speedParameter.empty() ? state.speed : state.speed * GetFloat(state.speedParameter);
}

// Values are compared as floats, with true as 1 and false as 0. A missing parameter compares as 0,
// so "equal to 0" holds before it is ever set.
bool Animator::Holds(const TransitionCondition& condition) const {
    using Op = TransitionCondition::Op;
    if (condition.op == Op::TriggerSet) return IsTriggerSet(condition.parameter);
    const Value* value = Find(condition.parameter);
    float current = 0;
    if (value) {
        if (const auto* b = std::get_if<bool>(value)) current = *b ? 1.0f : 0.0f;
        else if (const auto* f = std::get_if<float>(value)) current = *f;
        else if (const auto* i = std::get_if<int>(value)) current = static_cast<float>(*i);
    }
    switch (condition.op) {
        case Op::Equal: return current == condition.value;
        case Op::NotEqual: return current != condition.value;
        case Op::Greater: return current > condition.value;
        case Op::Less: return current < condition.value;
        case Op::GreaterOrEqual: return current >= condition.value;
        case Op::LessOrEqual: return current <= condition.value;
        case Op::TriggerSet: break;
    }
    return false;
}

// Takes at most one transition per call, the first in the controller's order that qualifies, so
// the order in the data is the priority.
void Animator::RunTransitions(int layerIndex) {
    Layer& layer = *LayerAt(layerIndex, "Update");
    const AnimatorState* current = StateOf(layerIndex, layer.state);
    if (!current || current->isFinal) return;
    for (const StateTransition& transition : controllerValue->layers[static_cast<std::size_t>(layerIndex)].transitions) {
        const bool isAny = transition.from.size() == 1 && transition.from.front() == "*";
        // For "*" the target itself is skipped, or a condition that stays true would restart the
        // state on each update. Otherwise the current state must be in the list.
        if (isAny ? transition.to == layer.state
                  : std::find(transition.from.begin(), transition.from.end(), layer.state) == transition.from.end()) {
            continue;
        }
        // With a 2 second clip an exit time of 0.9 holds the transition back until 1.8 seconds
        // have played.
        if (transition.exitTime >= 0 && NormalizedTime(layerIndex) < transition.exitTime) continue;
        if (!std::all_of(transition.conditions.begin(), transition.conditions.end(),
                         [&](const TransitionCondition& condition) { return Holds(condition); })) {
            continue;
        }
        // Triggers are used up only once all conditions hold, so a transition that fails on
        // another condition leaves them set for later.
        for (const TransitionCondition& condition : transition.conditions) {
            if (condition.op == TransitionCondition::Op::TriggerSet) ConsumeTrigger(condition.parameter);
        }
        Enter(layerIndex, transition.to, transition.fade);
        return;
    }
}

// Raises the events in the span after the cursor up to the layer's time. For a looping 2 second
// clip with an event at 0.5, a step from 1.8 to 2.6 covers passes 0 and 1: 0.5 is behind the
// cursor, 2.5 is due.
void Animator::RaiseEvents(const AnimatorState& state, Layer& layer) {
    if (!state.clip || state.clip->events.empty()) {
        layer.eventCursor = layer.time;
        return;
    }
    const AnimationClipData& clip = *state.clip;
    const float from = layer.eventCursor, to = layer.time;
    // Moved before any handler runs: a handler that calls Play has Enter set the cursor to -1, and
    // a later write here would undo that.
    layer.eventCursor = to;
    // The names are copied out because a handler may replace the layers or the controller; from
    // the delivery loop on, neither the clip nor the layer is read.
    std::vector<std::string> due;
    // Event e fires at times e + k * length of a looping clip, at e alone otherwise.
    const float length = clip.length;
    const int firstPass = clip.isLooping ? std::max(0, static_cast<int>(std::floor(std::max(0.0f, from) / length))) : 0;
    const int lastPass = clip.isLooping ? static_cast<int>(std::floor(to / length)) : 0;
    // At most 64 passes are walked in one step. The cursor has already moved to the end, so events
    // of further passes are not made up later.
    for (int pass = firstPass; pass <= lastPass && pass - firstPass < 64; ++pass) {
        for (const AnimationEvent& event : clip.events) {
            const float at = event.time + static_cast<float>(pass) * length;
            if (at > from && at <= to) due.push_back(event.name);
            else if (from < 0 && at == 0 && to >= 0) due.push_back(event.name);
        }
    }
    for (const std::string& name : due) {
        if (raisedEvents.size() == kHistoryLength) raisedEvents.erase(raisedEvents.begin());
        raisedEvents.push_back(name);
        // A handler may destroy the object or change its components: deliver to those there were.
        std::vector<ObjectRef<Component>> receivers;
        for (std::size_t i = 0; i < gameObject().componentCount(); ++i) {
            if (Component* component = gameObject().GetComponentAt(i)) receivers.push_back(component->ref());
        }
        for (const auto& receiver : receivers) {
            // The reference is looked up again just before delivery, as an earlier receiver may
            // have destroyed or disabled this one.
            if (Component* component = receiver.Get(); component && component->isActiveAndEnabled()) {
                component->OnAnimationEvent(name);
            }
        }
    }
}

// Expects the layer's time to include this step already, which is why Update calls it after
// advancing.
void Animator::MoveRoot(const Layer& layer, float seconds) {
    const AnimatorState* state = StateOf(kBaseLayer, layer.state);
    if (!state || !state->clip) return;
    // Velocities are taken half-way through the step, so keyed root motion adds up
    // to the same distance whatever the frame rate.
    const float stateSpeed = StateSpeed(*state);
    // At time 1.0 after a 0.1 second step at speed 2, the step began at 0.8 and its middle is 0.9.
    const float middle = std::max(0.0f, layer.time - seconds * stateSpeed / 2);
    if (!state->clip->isLooping && middle >= state->clip->length) return;  // an ended clip moves nothing
    Vector3 velocity = state->clip->RootVelocity(state->clip->ClipTime(middle)) * stateSpeed;
    if (layer.fadeSeconds > 0) {
        if (const AnimatorState* from = StateOf(kBaseLayer, layer.fadeFrom); from && from->clip) {
            const float fromSpeed = StateSpeed(*from);
            const float fromMiddle = std::max(0.0f, layer.fadeFromTime - seconds * fromSpeed / 2);
            const Vector3 old = from->clip->RootVelocity(from->clip->ClipTime(fromMiddle)) * fromSpeed;
            // The same fade share as in ApplyPose, so the movement and the pose change over
            // together.
            velocity = Lerp(old, velocity, std::clamp(layer.fadeElapsed / layer.fadeSeconds, 0.0f, 1.0f));
        }
    }
    if (velocity == Vector3{}) return;
    transform().Translate(velocity * seconds);
}

void Animator::Update() {
    if (!controllerValue) return;
    // A negative or non-finite speed counts as 0 and freezes playback instead of running it
    // backwards.
    const float seconds = engine().time().deltaTime * (std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f);
    for (int i = 0; i < static_cast<int>(controllerValue->layers.size()); ++i) {
        Layer& layer = *LayerAt(i, "Update");
        const AnimatorState* state = StateOf(i, layer.state);
        if (!state) continue;
        layer.time += seconds * StateSpeed(*state);
        if (layer.fadeSeconds > 0) {
            // The fade runs on the animator's time alone, while both states keep playing, each at
            // its own speed.
            layer.fadeElapsed += seconds;
            if (const AnimatorState* from = StateOf(i, layer.fadeFrom)) layer.fadeFromTime += seconds * StateSpeed(*from);
            // Closing the fade before the root moves means the new state alone drives this step.
            if (layer.fadeElapsed >= layer.fadeSeconds) {
                layer.fadeSeconds = 0;
                layer.fadeFrom.clear();
            }
        }
        if (i == kBaseLayer && applyRootMotion) MoveRoot(layer, seconds);
        RaiseEvents(*state, layer);
        // A handler may have destroyed the animator, so nothing more of it is used. RunTransitions
        // looks the layer up afresh, in case a handler replaced it.
        if (isDestroyed() || !controllerValue) return;
        RunTransitions(i);
    }
}

// The rest rotation and position are taken when the bone is first found and then kept, so the bone
// should still be unposed at that moment. An entry whose object is gone is searched again and
// replaced.
Animator::Bone* Animator::BoneNamed(const std::string& name) {
    auto found = bones.find(name);
    if (found != bones.end() && found->second.object.Get()) return &found->second;
    // Depth-first through the rig; the first descendant of that name is the bone.
    std::vector<Transform*> open{&transform()};
    while (!open.empty()) {
        Transform* at = open.back();
        open.pop_back();
        if (at != &transform() && at->gameObject().name() == name) {
            Bone bone{at->gameObject().ref(), at->localRotation(), at->localPosition()};
            return &bones.insert_or_assign(name, bone).first->second;
        }
        // Pushed last to first, so that the first child is popped first and the search follows the
        // child order.
        for (std::size_t i = at->childCount(); i-- > 0;) open.push_back(at->GetChild(i));
    }
    return nullptr;
}

// Blends all layers into one rotation per bone first and writes the bones afterwards, so no
// half-blended pose reaches the rig.
void Animator::ApplyPose() {
    if (!controllerValue) return;
    std::map<std::string, Quaternion, std::less<>> pose;
    const auto sample = [](const AnimatorState* state, float time, const BoneTrack& track) {
        return state->clip->SampleBone(track, state->clip->ClipTime(time));
    };
    for (int i = 0; i < static_cast<int>(controllerValue->layers.size()); ++i) {
        const Layer* layer = LayerAt(i);
        const AnimatorState* state = layer ? StateOf(i, layer->state) : nullptr;
        if (!state || !state->clip) continue;
        const float weight = GetLayerWeight(i);
        if (weight <= 0) continue;
        const AnimatorState* from = layer->fadeSeconds > 0 ? StateOf(i, layer->fadeFrom) : nullptr;
        // Below 1 only when the outgoing state has a clip; the blending below relies on this when
        // it uses from->clip.
        const float fade = from && from->clip ? std::clamp(layer->fadeElapsed / layer->fadeSeconds, 0.0f, 1.0f) : 1.0f;
        for (const BoneTrack& track : state->clip->tracks) {
            Quaternion rotation = sample(state, layer->time, track);
            if (fade < 1) {
                const BoneTrack* old = from->clip->FindTrack(track.bone);
                // A bone the outgoing clip does not animate fades from the identity, which is its
                // rest pose.
                rotation = Slerp(old ? sample(from, layer->fadeFromTime, *old) : Quaternion::Identity(), rotation, fade);
            }
            // The lowest layer with a track for the bone sets it outright; each higher one turns
            // it towards its own rotation by its weight, 0.5 going half-way.
            auto [at, isNew] = pose.try_emplace(track.bone, rotation);
            if (!isNew) at->second = Slerp(at->second, rotation, weight);
        }
    }
    for (const auto& [name, rotation] : pose) {
        // Applied to the stored rest and not to the current rotation, so repeated calls do not add
        // up.
        if (Bone* bone = BoneNamed(name)) bone->object.Get()->transform().SetLocalRotation(bone->rest * rotation);
    }
    // Offsets come from the base layer's state (crouching and falling move the hips).
    const Layer* base = LayerAt(kBaseLayer);
    const AnimatorState* state = base ? StateOf(kBaseLayer, base->state) : nullptr;
    if (!state || !state->clip) return;
    const AnimatorState* from = base->fadeSeconds > 0 ? StateOf(kBaseLayer, base->fadeFrom) : nullptr;
    const float fade = from && from->clip ? std::clamp(base->fadeElapsed / base->fadeSeconds, 0.0f, 1.0f) : 1.0f;
    for (const PositionTrack& track : state->clip->positionTracks) {
        Vector3 offset = state->clip->SampleOffset(track, state->clip->ClipTime(base->time));
        if (fade < 1) {
            const PositionTrack* old = from->clip->FindPositionTrack(track.bone);
            const Vector3 oldOffset = old ? from->clip->SampleOffset(*old, from->clip->ClipTime(base->fadeFromTime)) : Vector3{};
            offset = Lerp(oldOffset, offset, fade);
        }
        // A bone the rig lacks is skipped. The offset is added to the stored rest position, for
        // the same reason as the rotations.
        if (Bone* bone = BoneNamed(track.bone)) bone->object.Get()->transform().SetLocalPosition(bone->restPosition + offset);
    }
}

}  // namespace sf
