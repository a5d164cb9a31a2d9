// The quality levels' scene resolution and their shadow and multisampling
// choices, without a GL context.
#include <gtest/gtest.h>

#include "client/PointLights.h"
#include "client/RenderQuality.h"
#include "platform/graphics/GraphicsSettings.h"

namespace sf::test {
namespace {

TEST(RenderQuality, SceneResolutionFollowsTheQualityRule) {
    struct Case {
        std::int32_t code;
        int width, height;
        int sceneWidth, sceneHeight;
    };
    const Case cases[] = {
        // A 2340 x 1080 phone: low 1170 x 540, normal 1560 x 720, high its own size.
        {GraphicsSettings::kQualityLow, 2340, 1080, 1170, 540},
        {GraphicsSettings::kQualityNormal, 2340, 1080, 1560, 720},
        {GraphicsSettings::kQualityHigh, 2340, 1080, 2340, 1080},
        // High caps screens taller than 1100 lines at 1080.
        {GraphicsSettings::kQualityHigh, 1920, 1200, 1728, 1080},
        {GraphicsSettings::kQualityHigh, 1100, 1100, 1100, 1100},
        // The desktop window.
        {GraphicsSettings::kQualityLow, 1280, 720, 960, 540},
        {GraphicsSettings::kQualityNormal, 1280, 720, 1280, 720},
        // Halves round to even: 1000 / 720 x 540 = 750 exactly; 1001 / 720 x 540 = 750.75.
        {GraphicsSettings::kQualityLow, 1001, 720, 751, 540},
        {GraphicsSettings::kQualityLow, 722, 1444, 270, 540},
        // Unknown codes keep the window's size; a small window is never drawn larger.
        {7, 2340, 1080, 2340, 1080},
        {-1, 800, 2000, 800, 2000},
        {GraphicsSettings::kQualityLow, 640, 360, 640, 360},
        {GraphicsSettings::kQualityLow, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        SceneResolutionOf(c.code, c.width, c.height, &width, &height);
        EXPECT_EQ(width, c.sceneWidth) << "quality " << c.code << " at " << c.width << "x" << c.height;
        EXPECT_EQ(height, c.sceneHeight) << "quality " << c.code << " at " << c.width << "x" << c.height;
    }
}

TEST(RenderQuality, HigherLevelsBuyFinerShadowsAndMoreSamples) {
    GraphicsSettings settings;
    const auto at = [&settings](std::int32_t code) {
        settings.SetQuality(code);
        return RenderQualityOf(settings, 1280, 720);
    };
    const RenderQuality low = at(GraphicsSettings::kQualityLow);
    const RenderQuality normal = at(GraphicsSettings::kQualityNormal);
    const RenderQuality high = at(GraphicsSettings::kQualityHigh);
    EXPECT_LT(low.shadows.mapSize, normal.shadows.mapSize);
    EXPECT_LT(normal.shadows.mapSize, high.shadows.mapSize);
    EXPECT_LT(low.shadows.filterRadius, high.shadows.filterRadius);
    EXPECT_LT(low.msaaSamples, normal.msaaSamples);
    EXPECT_LT(normal.msaaSamples, high.msaaSamples);
    EXPECT_LT(low.pointLights, normal.pointLights);
    EXPECT_LT(normal.pointLights, high.pointLights);
    EXPECT_LE(high.pointLights, kMaxPointLights);
    EXPECT_TRUE(high.shadows.isOn);

    settings.SetShadowOn(false);
    EXPECT_FALSE(RenderQualityOf(settings, 1280, 720).shadows.isOn);
    EXPECT_EQ(RenderQualityOf(settings, 1280, 720).Describe(),
              "scene at 1280x720, 4x multisampling, shadows off");
}

}  // namespace
}  // namespace sf::test
