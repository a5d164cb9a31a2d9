// The eye a scene is drawn through: its object's world pose, a vertical field
// of view in degrees and the clip distances. The main camera is the active one
// on an object tagged "MainCamera", else the first active one. Scenes without
// a Camera component but with an object tagged "MainCamera" are drawn through
// that object with the default lens.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class Camera : public Component {
public:
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
};

}  // namespace sf
