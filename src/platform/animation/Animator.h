// A headless animator: the parameters (bool, float, int, trigger), the current
// state of each layer and the layer weights that game code sets and reads. It
// draws nothing; the desktop client will blend clips from it. A trigger stays
// set until a state consumes it with ConsumeTrigger or ResetTrigger clears it.
// Unknown parameters read as false / 0, and setting a parameter under another
// type than it was first set with is a logged error that changes nothing.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"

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
    void Play(std::string_view stateName, int layer = kBaseLayer);
    const std::string& CurrentState(int layer = kBaseLayer) const;
    // The last kHistoryLength states a layer entered, oldest first; for tests and tools.
    static constexpr std::size_t kHistoryLength = 32;
    const std::vector<std::string>& PlayedStates(int layer = kBaseLayer) const;

    // Weights are clamped to 0..1; layer 0 always has weight 1.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // Playback speed of every layer (1 by default; 0 freezes).
    float speed = 1;
    // Root motion driven by the animation instead of by game code.
    bool applyRootMotion = false;

private:
    struct Trigger {
        bool isSet = false;
    };
    using Value = std::variant<bool, float, int, Trigger>;
    struct Layer {
        std::string state;
        std::vector<std::string> history;
        float weight = 0;
    };

    void SetParameter(std::string_view name, Value value);
    const Value* Find(std::string_view name) const;
    Layer* LayerAt(int layer, const char* operation);
    const Layer* LayerAt(int layer) const;

    std::map<std::string, Value, std::less<>> parameters;
    std::map<std::string, int, std::less<>> triggerCounts;
    std::map<int, Layer> layers;
};

}  // namespace sf
