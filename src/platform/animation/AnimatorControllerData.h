// An animator controller as data: the parameters with their types and defaults,
// and layers of states (each playing one clip at a speed) joined by transitions
// that fire on conditions over the parameters, after an exit time, or both, and
// cross-fade for a given time. A transition leaves one state, a list of states,
// or "*": any state but its target. A final state (a death) is never left by a
// transition.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClipData.h"

namespace sf {

enum class ParameterType { Bool, Float, Int, Trigger };

struct ParameterDefault {
    ParameterType type = ParameterType::Float;
    float value = 0;  // bools and ints as 0/1 and whole numbers
};

struct TransitionCondition {
    enum class Op { Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual, TriggerSet };
    std::string parameter;
    Op op = Op::Equal;
    float value = 0;
};

struct StateTransition {
    std::vector<std::string> from;  // the states it leaves; {"*"} for any state
    std::string to;
    std::vector<TransitionCondition> conditions;  // all must hold
    float exitTime = -1;  // normalised time of the source state it waits for; below 0 waits for none
    float fade = 0.1f;    // cross-fade seconds
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClipData> clip;  // null when the clip was not found
    float speed = 1;
    std::string speedParameter;  // a float parameter that multiplies the speed, when named
    bool isFinal = false;
};

struct AnimatorLayerData {
    std::string name;
    std::string entry;  // the state the layer starts in
    float weight = 1;   // the upper layers' starting weight (the base layer is always 1)
    std::map<std::string, AnimatorState, std::less<>> states;
    std::vector<StateTransition> transitions;
};

struct AnimatorControllerData {
    std::string path;
    std::map<std::string, ParameterDefault, std::less<>> parameters;
    std::vector<AnimatorLayerData> layers;
};

}  // namespace sf
