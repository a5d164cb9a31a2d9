/*
 * Turns a quality code and a window size into the numbers the scene is drawn with. RenderQualityOf
 * takes the resolution from SceneResolutionOf and the remaining values from a switch of its own.
 * The two switches treat an unknown code differently: the resolution stays the window's, while the
 * rest takes the middle values. Describe puts the result into words.
 */
#include "client/RenderQuality.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsSettings.h"

namespace sf {
namespace {

// The display rule: at that many lines, the window's aspect kept.
int WidthAtHeight(int width, int height, int lines) {
    const double aspect = static_cast<double>(width) / height;
    // For a 1366x768 window at 720 lines the aspect times the lines is 1280.625, which gives a
    // width of 1281.
    return static_cast<int>(std::nearbyint(aspect * lines));
}

}  // namespace

void SceneResolutionOf(std::int32_t qualityCode, int width, int height, int* sceneWidth, int* sceneHeight) {
    // A size of zero or less counts as 1, so the aspect never divides by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    int lines = height;
    switch (qualityCode) {
        case GraphicsSettings::kQualityHigh:
            // The threshold lies above the target, so a window of 1090 lines keeps its own size,
            // while one of 1200 drops to 1080.
            if (height > 1100) lines = 1080;
            break;
        case GraphicsSettings::kQualityLow:
            lines = 540;
            break;
        case GraphicsSettings::kQualityNormal:
            if (height > 720) lines = 720;
            break;
        default:
            break;
    }
    // A small window is not drawn larger than it is shown.
    if (lines >= height) {
        *sceneWidth = width;
        *sceneHeight = height;
        return;
    }
    *sceneWidth = std::clamp(WidthAtHeight(width, height, lines), 1, width);
    *sceneHeight = lines;
}

RenderQuality RenderQualityOf(const GraphicsSettings& settings, int windowWidth, int windowHeight) {
    RenderQuality quality;
    SceneResolutionOf(settings.quality(), windowWidth, windowHeight, &quality.width, &quality.height);
    // The switch is separate from the level: map size, filter and distance are filled in even when
    // shadows are off, and still count when two qualities are compared.
    quality.shadows.isOn = settings.isShadowOn();
    switch (settings.quality()) {
        case GraphicsSettings::kQualityLow:
            quality.msaaSamples = 0;
            quality.pointLights = 2;
            quality.shadows.mapSize = 1024;
            quality.shadows.filterRadius = 0;
            quality.shadows.distance = 30;
            break;
        case GraphicsSettings::kQualityHigh:
            quality.msaaSamples = 4;
            quality.pointLights = 8;
            quality.shadows.mapSize = 4096;
            quality.shadows.filterRadius = 2;
            quality.shadows.distance = 80;
            break;
        // Normal has no case of its own and shares these values with unknown codes.
        default:
            quality.msaaSamples = 2;
            quality.pointLights = 4;
            quality.shadows.mapSize = 2048;
            quality.shadows.filterRadius = 1;
            quality.shadows.distance = 50;
            break;
    }
    return quality;
}

std::string RenderQuality::Describe() const {
    std::string text =
        "scene at " + std::to_string(width) + "x" + std::to_string(height) + ", " +
        (msaaSamples > 0 ? std::to_string(msaaSamples) + "x multisampling" : "no multisampling");
    if (!shadows.isOn) return text + ", shadows off";
    // The filter is a square of 2r+1 taps a side: radius 2 gives 25, radius 0 gives 1.
    const int taps = (2 * shadows.filterRadius + 1) * (2 * shadows.filterRadius + 1);
    return text + ", shadows on (" + std::to_string(shadows.mapSize) + " map, " + std::to_string(taps) +
           "-tap filter, " + std::to_string(static_cast<int>(shadows.distance)) + " m)";
}

}  // namespace sf
