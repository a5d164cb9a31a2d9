// A point light: colour, intensity and the range it reaches, in metres. Effects
// drive its intensity; the desktop client lights the surfaces within its range
// with it (the few lights nearest the eye, as the quality allows) and scales the
// glow of the emissive MeshRenderers on its object and below it (a lamp's bulb)
// by it, so a flicker shows on both.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace sf {

class Light : public Component {
public:
    Color color{1, 0.9f, 0.7f, 1};
    float intensity = 1;
    float range = 10;

    // How bright the glow of a lamp at this intensity is drawn, 0 to 1: 0 is
    // dark, 0.5 half, 1 two thirds, and brighter lights approach the full colour.
    static float GlowOf(float intensity);
};

}  // namespace sf
