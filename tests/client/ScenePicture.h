// A frame of the 3D scene read back from an offscreen target, looked up where
// world points land through the view it was drawn with, for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "client/PngFile.h"
#include "client/SceneRenderer.h"

namespace sf::test {

struct Pixel {
    int r = 0, g = 0, b = 0;
    int Sum() const { return r + g + b; }
};

// The distance between two colours, 0-255 channels.
inline float ColorDistance(Pixel a, Pixel b) {
    return std::sqrt(static_cast<float>((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                                        (a.b - b.b) * (a.b - b.b)));
}

inline Pixel PixelOf(Color color) {
    return {static_cast<int>(std::lround(color.r * 255)), static_cast<int>(std::lround(color.g * 255)),
            static_cast<int>(std::lround(color.b * 255))};
}

class ScenePicture {
public:
    explicit ScenePicture(RgbaImage image) : image(std::move(image)) {}

    // The pixel where a world point lands through the view, or the mean of the
    // square of the given radius around it.
    Pixel At(const SceneView& view, Vector3 world, int radius = 0) const {
        const Vector3 clip = (view.projection * view.view).TransformPoint(world);
        const int x = static_cast<int>((clip.x * 0.5f + 0.5f) * image.width);
        const int y = static_cast<int>((0.5f - clip.y * 0.5f) * image.height);
        const bool isInside =
            x - radius >= 0 && x + radius < image.width && y - radius >= 0 && y + radius < image.height;
        EXPECT_TRUE(isInside) << "point out of view";
        if (!isInside) return {};
        Pixel sum;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const Pixel p = AtPixel(x + dx, y + dy);
                sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
            }
        }
        const int count = (2 * radius + 1) * (2 * radius + 1);
        return {sum.r / count, sum.g / count, sum.b / count};
    }

    // Top row first.
    Pixel AtPixel(int x, int y) const {
        const std::uint8_t* at = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
        return {at[0], at[1], at[2]};
    }
    int width() const { return image.width; }
    int height() const { return image.height; }
    const RgbaImage& pixels() const { return image; }

private:
    RgbaImage image;
};

}  // namespace sf::test
