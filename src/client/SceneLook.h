// The scene's surroundings as the renderer uses them: the first active
// SceneEnvironment's sky, fog and sun, or the default daylight when the scene
// has none, with its sun direction normalised and its fog range made usable.
#pragma once

#include "base/Math.h"
#include "platform/ui/Color.h"

namespace sf {

class Engine;
class SceneEnvironment;

struct SceneLook {
    Color skyTop;
    Color skyHorizon;
    Color fogColor;
    Color sunColor;
    float fogStart = 0;
    float fogEnd = 0;  // where fog hides everything; beyond it nothing is drawn
    float ambient = 0;
    Vector3 sunDirection;  // the way the light travels, normalised

    static SceneLook Of(const SceneEnvironment& environment);
    static SceneLook Of(const Engine& engine);
    static SceneLook Daylight();
};

}  // namespace sf
