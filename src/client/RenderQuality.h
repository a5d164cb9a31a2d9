// What each graphics quality level costs and buys in the 3D drawing, as a
// phone game's low / normal / high would: the scene's resolution (the display
// rule of the quality setting: 540 lines on low, at most 720 on normal, at most
// 1080 beyond 1100 on high), multisampling, the shadow map's size, filter and
// reach, and how many lamps light the surfaces (2, 4 or 8). The widgets are always drawn at the window's own size on top.
#pragma once

#include <cstdint>
#include <string>

namespace sf {

class GraphicsSettings;

struct ShadowQuality {
    bool isOn = false;
    int mapSize = 2048;    // texels on a side
    int filterRadius = 1;  // percentage-closer filter: (2r+1)^2 taps, 0 = one bilinear tap
    float distance = 50;   // metres from the eye that receive shadows, fading out at the end

    bool operator==(const ShadowQuality&) const = default;
};

struct RenderQuality {
    int width = 1;  // pixels the scene is drawn at before it is scaled to the window
    int height = 1;
    int msaaSamples = 0;  // 0 = no multisampling
    ShadowQuality shadows;
    int pointLights = 4;  // point lights nearest the eye that light the surfaces

    bool operator==(const RenderQuality&) const = default;
    std::string Describe() const;
};

// The scene's resolution for a window of width x height: W x H, or the height of
// the quality's rule with the window's aspect (halves round to even), but never
// more pixels than the window has. Codes outside 0-2 keep the window's size.
void SceneResolutionOf(std::int32_t qualityCode, int width, int height, int* sceneWidth, int* sceneHeight);

RenderQuality RenderQualityOf(const GraphicsSettings& settings, int windowWidth, int windowHeight);

}  // namespace sf
