// The look of a scene's surroundings: the sky's gradient, distance fog and the
// sun. A scene holds at most one (the first active one found is used); without
// one the client draws its default daylight.
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace sf {

class SceneEnvironment : public Component {
public:
    Color skyTop{0.36f, 0.55f, 0.82f, 1};
    Color skyHorizon{0.78f, 0.85f, 0.92f, 1};
    Color fogColor{0.78f, 0.85f, 0.92f, 1};
    float fogStart = 60;  // world units from the eye where fog begins
    float fogEnd = 220;   // where it hides everything
    // The way the sunlight travels (need not be normalised; zero means the default).
    Vector3 sunDirection{};
    Color sunColor{1, 0.97f, 0.9f, 1};
    float ambient = 0.35f;  // sky light on faces turned away from the sun (more from above, less from below)
};

}  // namespace sf
