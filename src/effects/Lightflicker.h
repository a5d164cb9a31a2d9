// Flickers a light between two intensities, smoothly, by noise over time; each
// lamp starts at its own random place in the noise so neighbours differ. The
// light is looked up again every frame (on this object, else `mylight`); with
// none there is no flicker and one log line, not one per frame.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class Light;

class Lightflicker : public Component {
public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;
    float randomintensity = 0;
    ObjectRef<GameObject> mylight;  // the object carrying the light, when it is not this one

    void Start() override;
    void Update() override;

private:
    Light* FindLight() const;

    bool hasReportedMissingLight = false;
};

}  // namespace sf
