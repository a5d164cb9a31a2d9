/*
 * Finds the main camera afresh on every update and turns the object to face it, so a camera switch
 * is followed at once.
 */
#include "effects/Billboard.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Camera.h"

namespace sf {

GameObject* FindMainCameraObject(const Engine& engine) {
    GameObject* first = nullptr;
    for (Camera* camera : engine.FindObjectsOfType<Camera>()) {
        if (!camera->enabled()) continue;
        if (camera->gameObject().tag() == "MainCamera") return &camera->gameObject();
        // The first enabled camera is only remembered, since a tagged one later in the list still
        // takes precedence.
        if (!first) first = &camera->gameObject();
    }
    return first ? first : engine.FindWithTag("MainCamera");
}

void Billboard::Update() {
    if (const GameObject* camera = FindMainCameraObject(engine()))
        transform().LookAt(camera->transform().position());
}

}  // namespace sf
