#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace sf {
namespace {

// Layers a controller may have; a wider index is a caller's mistake.
constexpr int kMaxLayers = 32;

const char* TypeName(std::size_t index) {
    static const char* const names[] = {"bool", "float", "int", "trigger"};
    return names[index];
}

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

void Animator::SetParameter(std::string_view name, Value value) {
    if (name.empty()) {
        LogError("Animator: a parameter needs a name");
        return;
    }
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

void Animator::Play(std::string_view stateName, int layer) {
    Layer* target = LayerAt(layer, "Play");
    if (!target) return;
    if (stateName.empty()) {
        LogError("Animator::Play: a state needs a name");
        return;
    }
    target->state = std::string(stateName);
    if (target->history.size() == kHistoryLength) target->history.erase(target->history.begin());
    target->history.push_back(target->state);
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

}  // namespace sf
