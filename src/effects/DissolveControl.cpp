/*
 * Collects the child renderers once at start, then raises a shared dissolve amount each frame and
 * writes it to all of them. Renderers added later are not included.
 */
#include "effects/DissolveControl.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf {

void DissolveControl::Start() {
    // A body is built of several renderers; all of them fade together.
    for (MeshRenderer* renderer : gameObject().GetComponentsInChildren<MeshRenderer>(true))
        renderers.push_back(renderer->ref().Cast<MeshRenderer>());
}

void DissolveControl::Update() {
    // After a full dissolve, starting again has no effect until ResetDissolve sets the amount back
    // to 0.
    if (!bDissolve || dissolveAmouht >= 1) return;
    dissolveAmouht += engine().time().deltaTime * dissolveSpeed;
    Write(dissolveAmouht);
}

void DissolveControl::OnAnimationEvent(std::string_view name) {
    if (name == "StartDissolve")
        StartDissolve();
    else if (name == "ResetDissolve")
        ResetDissolve();
}

void DissolveControl::ResetDissolve() {
    bDissolve = false;
    Write(0);
    dissolveAmouht = 0;
}

void DissolveControl::Write(float amount) {
    for (const ObjectRef<MeshRenderer>& renderer : renderers) {
        // A renderer destroyed since the start is skipped. The last step can pass 1, such as 0.98
        // plus 0.05, so the written value is clamped.
        if (MeshRenderer* target = renderer.Get()) target->dissolve = std::clamp(amount, 0.0f, 1.0f);
    }
}

}  // namespace sf
