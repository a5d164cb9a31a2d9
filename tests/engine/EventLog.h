// A component that writes each life-cycle hook it receives, as "name:Hook", into
// a shared list, so tests can assert the exact order of calls across objects.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace sf::test {

using Events = std::vector<std::string>;

class EventLog : public Component {
public:
    EventLog(Events& events, std::string label) : events(events), label(std::move(label)) {}

    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void FixedUpdate() override { Write("FixedUpdate"); }
    void Update() override { Write("Update"); }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    void Write(const char* hook) { events.push_back(label + ":" + hook); }

    Events& events;
    std::string label;
};

}  // namespace sf::test
