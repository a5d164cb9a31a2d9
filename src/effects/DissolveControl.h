// Dissolves a body out: once started, the dissolve amount grows by
// dissolveSpeed per second until it reaches 1 and is written to every mesh
// renderer among the children, each its own instance (a shared look is never
// touched, so other bodies of the same kind stay whole). Reset makes it whole.
// StartDissolve and ResetDissolve are called by animation events or scripts.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class MeshRenderer;

class DissolveControl : public Component {
public:
    float dissolveSpeed = 1;
    bool bDissolve = false;
    float dissolveAmouht = 0;

    void Start() override;
    void Update() override;
    void OnAnimationEvent(std::string_view name) override;

    void StartDissolve() { bDissolve = true; }
    void ResetDissolve();

private:
    void Write(float amount);

    std::vector<ObjectRef<MeshRenderer>> renderers;
};

}  // namespace sf
