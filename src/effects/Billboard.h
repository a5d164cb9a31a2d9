// Keeps a sign or sprite turned towards the main camera every frame. Without a
// main camera it keeps its last pose.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class Billboard : public Component {
public:
    void Update() override;
};

// The scene's main camera object: the active Camera on an object tagged
// "MainCamera", else the first active Camera, else an object tagged "MainCamera".
GameObject* FindMainCameraObject(const Engine& engine);

}  // namespace sf
