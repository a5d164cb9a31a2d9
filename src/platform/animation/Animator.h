// An animator: the parameters (bool, float, int, trigger), the current state of
// each layer and the layer weights that game code sets and reads. With a
// controller (a data file, see AnimationFiles.h) it runs the controller's state
// machine each frame: states play their clips, transitions fire on their
// conditions and exit times and cross-fade, the clips' events reach the object's
// components (OnAnimationEvent) and, with applyRootMotion, the clip moves the
// object. It poses the rig only when asked (ApplyPose): headless runs need only
// durations, root motion and events. A trigger stays set until a transition or
// ConsumeTrigger uses it, or ResetTrigger clears it. Unknown parameters read as
// false / 0, and setting a parameter under another type than it was first set
// with (or declared with) is a logged error that changes nothing.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/animation/AnimatorControllerData.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class Animator : public Component {
public:
    static constexpr int kBaseLayer = 0;

    void SetBool(std::string_view name, bool value) { SetParameter(name, value); }
    void SetFloat(std::string_view name, float value) { SetParameter(name, value); }
    void SetInteger(std::string_view name, int value) { SetParameter(name, value); }
    void SetTrigger(std::string_view name) { SetParameter(name, Trigger{true}); }
    void ResetTrigger(std::string_view name) { SetParameter(name, Trigger{false}); }

    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;
    // True once for a set trigger, which it clears (what a transition does).
    bool ConsumeTrigger(std::string_view name);
    // How many times the trigger was set since creation, for tests and tools.
    int TriggerCount(std::string_view name) const;

    // States: Play jumps a layer to a state at once; the layer's time restarts.
    // With a controller the state must be one of the layer's (else a logged error).
    void Play(std::string_view stateName, int layer = kBaseLayer);
    // Like Play, fading from the state that played over the given seconds.
    void CrossFade(std::string_view stateName, float seconds, int layer = kBaseLayer);
    // Seconds the layer's state has played (scaled by the speeds), and that time
    // over its clip's length (1 at the end of the first pass).
    float StateTime(int layer = kBaseLayer) const;
    float NormalizedTime(int layer = kBaseLayer) const;
    const std::string& CurrentState(int layer = kBaseLayer) const;
    // The last kHistoryLength states a layer entered, oldest first; for tests and tools.
    static constexpr std::size_t kHistoryLength = 32;
    const std::vector<std::string>& PlayedStates(int layer = kBaseLayer) const;

    // Weights are clamped to 0..1; layer 0 always has weight 1.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // Loads a controller by resource path and puts every layer in its entry state;
    // false (logged) when it cannot be read, which leaves the animator headless.
    bool SetController(std::string_view path);
    const AnimatorControllerData* controllerData() const { return controllerValue.get(); }
    // The last kHistoryLength clip events raised, oldest first; for tests and tools.
    const std::vector<std::string>& RaisedEvents() const { return raisedEvents; }

    // Turns the rig's bones (descendants named as the clips' bones) to the pose
    // of the current states, blending fades and weighting the upper layers.
    void ApplyPose();

    void Awake() override;
    void Update() override;

    // Playback speed of every layer (1 by default; 0 freezes).
    float speed = 1;
    // Root motion driven by the animation instead of by game code.
    bool applyRootMotion = false;
    // The controller's resource path, loaded when the animator wakes.
    std::string controller;

private:
    struct Trigger {
        bool isSet = false;
    };
    using Value = std::variant<bool, float, int, Trigger>;
    struct Layer {
        std::string state;
        std::vector<std::string> history;
        float weight = 0;
        float time = 0;
        float eventCursor = -1;  // events up to this time were raised; below 0 on entry
        std::string fadeFrom;    // the state faded out, while a fade runs
        float fadeFromTime = 0;
        float fadeSeconds = 0;
        float fadeElapsed = 0;
    };
    struct Bone {
        ObjectRef<GameObject> object;
        Quaternion rest;
        Vector3 restPosition;
    };

    void Enter(int layerIndex, std::string_view stateName, float fadeSeconds);
    const AnimatorState* StateOf(int layerIndex, std::string_view name) const;
    float StateSpeed(const AnimatorState& state) const;
    bool Holds(const TransitionCondition& condition) const;
    void RunTransitions(int layerIndex);
    void RaiseEvents(const AnimatorState& state, Layer& layer);
    void MoveRoot(const Layer& layer, float seconds);
    Bone* BoneNamed(const std::string& name);

    void SetParameter(std::string_view name, Value value);
    const Value* Find(std::string_view name) const;
    Layer* LayerAt(int layer, const char* operation);
    const Layer* LayerAt(int layer) const;

    std::map<std::string, Value, std::less<>> parameters;
    std::map<std::string, int, std::less<>> triggerCounts;
    std::map<int, Layer> layers;
    std::shared_ptr<const AnimatorControllerData> controllerValue;
    std::vector<std::string> raisedEvents;
    std::map<std::string, Bone, std::less<>> bones;
    bool isAwakeValue = false;
};

}  // namespace sf
