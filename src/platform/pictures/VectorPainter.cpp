/*
 * Rasterizes a recipe's shapes on the CPU and darkens finished pictures towards their corners. For
 * painting, each shape is limited to a pixel box, and sample points inside that box are tested
 * against its geometry. The share of samples hit scales the alpha of the shape's colour, which is
 * blended into a premultiplied float canvas shared by the shapes, so their order matters. The
 * canvas becomes straight 8-bit RGBA only at the end. The vignette works directly on such bytes
 * and leaves alpha alone.
 */
#include "platform/pictures/VectorPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace sf {
namespace {

constexpr int kSamples = 4;  // per pixel along each axis

float Dot2(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// Projects the point onto the segment and clamps to its ends, which gives lines round caps and
// joins. From (0,0) to (10,0), the point (13,4) projects to t = 1.3, is clamped to 1 and lies 5
// away. A segment of no length counts as a single point.
float SegmentDistance(Vector2 point, Vector2 a, Vector2 b) {
    const Vector2 along = b - a;
    const float length = Dot2(along, along);
    const float t = length > 0 ? std::clamp(Dot2(point - a, along) / length, 0.0f, 1.0f) : 0.0f;
    return (point - (a + along * t)).Magnitude();
}

// Distance to the outline of a polygon or polyline.
float OutlineDistance(Vector2 point, const std::vector<Vector2>& points, bool isClosed) {
    float nearest = std::numeric_limits<float>::max();
    const std::size_t count = points.size();
    // An open line leaves out the segment from last point back to first. The list must not be
    // empty, or count - 1 wraps around.
    const std::size_t segments = isClosed ? count : count - 1;
    for (std::size_t i = 0; i < segments; ++i)
        nearest = std::min(nearest, SegmentDistance(point, points[i], points[(i + 1) % count]));
    return nearest;
}

// Even-odd rule: each edge crossed to the right of the point flips the result, so overlapping
// parts of one polygon become holes.
bool IsInsidePolygon(Vector2 point, const std::vector<Vector2>& points) {
    bool isInside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vector2 a = points[i], b = points[j];
        // One strict and one non-strict side count a corner shared by two edges once, and skip
        // horizontal edges, whose height would make the division below divide by zero.
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            isInside = !isInside;
        }
    }
    return isInside;
}

// Signed distance to a rectangle with rounded corners (negative inside).
float RoundedRectDistance(Vector2 point, const PictureShape& shape) {
    const Vector2 middle = (shape.min + shape.max) * 0.5f;
    const Vector2 half = (shape.max - shape.min) * 0.5f;
    // A corner can't exceed half the shorter side: 50 on a 100 by 40 rectangle becomes 20, giving
    // a pill.
    const float corner = std::min({shape.corner, half.x, half.y});
    const Vector2 q{std::fabs(point.x - middle.x) - half.x + corner,
                    std::fabs(point.y - middle.y) - half.y + corner};
    const Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    // The first term measures beyond the corner's centre, the second is negative inside. For (0,0)
    // to (10,10) with corner 2, the point (10,10) has q = (2,2), so 2.83 - 2 = 0.83: outside the
    // rounding.
    return outside.Magnitude() + std::min(std::max(q.x, q.y), 0.0f) - corner;
}

// A stroke straddles the outline: radius 10 with stroke 4 covers distances 8 to 12 from the
// centre.
bool Covers(const PictureShape& shape, Vector2 point) {
    const float halfStroke = shape.stroke * 0.5f;
    switch (shape.form) {
        case ShapeForm::Circle: {
            const float distance = (point - shape.center).Magnitude() - shape.radius;
            return shape.stroke > 0 ? std::fabs(distance) <= halfStroke : distance <= 0;
        }
        case ShapeForm::Rect: {
            const float distance = RoundedRectDistance(point, shape);
            return shape.stroke > 0 ? std::fabs(distance) <= halfStroke : distance <= 0;
        }
        case ShapeForm::Polygon:
            if (shape.stroke > 0) return OutlineDistance(point, shape.points, true) <= halfStroke;
            return IsInsidePolygon(point, shape.points);
        case ShapeForm::Line:
            return OutlineDistance(point, shape.points, false) <= halfStroke;
    }
    return false;
}

// The pixels a shape can touch: its bounds grown by half its stroke.
void Bounds(const PictureShape& shape, Vector2& low, Vector2& high) {
    switch (shape.form) {
        case ShapeForm::Circle:
            low = shape.center - Vector2{shape.radius, shape.radius};
            high = shape.center + Vector2{shape.radius, shape.radius};
            break;
        case ShapeForm::Rect:
            low = shape.min;
            high = shape.max;
            break;
        case ShapeForm::Polygon:
        case ShapeForm::Line:
            low = high = shape.points.front();
            for (const Vector2 point : shape.points) {
                low = {std::min(low.x, point.x), std::min(low.y, point.y)};
                high = {std::max(high.x, point.x), std::max(high.y, point.y)};
            }
            break;
    }
    // The box only limits which pixels are tested, so the spare pixel costs time but paints
    // nothing extra; a box too small would clip the shape.
    const float grow = shape.stroke * 0.5f + 1;
    low = low - Vector2{grow, grow};
    high = high + Vector2{grow, grow};
}

PictureColor Mix(PictureColor a, PictureColor b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

PictureColor ColorAt(const PictureShape& shape, Vector2 point) {
    if (!shape.hasGradient) return shape.color;
    const PictureGradient& gradient = shape.gradient;
    const Vector2 span = gradient.to - gradient.from;
    float t = 0;
    if (gradient.isRadial) {
        const float radius = span.Magnitude();
        t = radius > 0 ? (point - gradient.from).Magnitude() / radius : 0;
    } else {
        const float length = Dot2(span, span);
        t = length > 0 ? Dot2(point - gradient.from, span) / length : 0;
    }
    // Spreads t over the gaps between colours: with three colours, 0.75 becomes 1.5, halfway from
    // the second to the third.
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(gradient.colors.size() - 1);
    // At t = 1 this holds the index to the last pair, so index + 1 stays in range. It needs at
    // least two colours, as the subtraction is unsigned.
    const std::size_t index = std::min(static_cast<std::size_t>(t), gradient.colors.size() - 2);
    return Mix(gradient.colors[index], gradient.colors[index + 1], t - static_cast<float>(index));
}

}  // namespace

Picture PaintVectorPicture(const PictureRecipe& recipe) {
    const int width = recipe.width, height = recipe.height;
    // Premultiplied while painting, so blending and erasing are plain sums.
    std::vector<std::array<float, 4>> canvas(static_cast<std::size_t>(width) * height, {0, 0, 0, 0});
    for (const PictureShape& shape : recipe.shapes) {
        Vector2 low, high;
        Bounds(shape, low, high);
        // Clamped to the canvas, with x1 and y1 exclusive; a shape wholly outside leaves an empty
        // loop.
        const int x0 = std::max(0, static_cast<int>(std::floor(low.x)));
        const int y0 = std::max(0, static_cast<int>(std::floor(low.y)));
        const int x1 = std::min(width, static_cast<int>(std::ceil(high.x)));
        const int y1 = std::min(height, static_cast<int>(std::ceil(high.y)));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel along each
                        // axis.
                        const Vector2 point{x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples};
                        if (Covers(shape, point)) ++covered;
                    }
                }
                if (covered == 0) continue;
                const float coverage = static_cast<float>(covered) / (kSamples * kSamples);
                std::array<float, 4>& pixel = canvas[static_cast<std::size_t>(y) * width + x];
                // The colour is taken once, at the pixel's centre; coverage softens edges through
                // alpha alone.
                const PictureColor color = ColorAt(shape, {x + 0.5f, y + 0.5f});
                const float alpha = std::clamp(color.a, 0.0f, 1.0f) * coverage;
                if (shape.isErase) {
                    // Scaling all four channels keeps the remaining colour's hue. Only the
                    // eraser's alpha counts, so a half-transparent colour erases half.
                    for (float& channel : pixel) channel *= 1 - alpha;
                    continue;
                }
                const std::array<float, 4> source{color.r * alpha, color.g * alpha, color.b * alpha, alpha};
                // Source over destination: white at half coverage on opaque black gives 0.5 in
                // each colour and alpha 0.5 + 0.5 = 1.
                for (int c = 0; c < 4; ++c) pixel[c] = source[c] + pixel[c] * (1 - alpha);
            }
        }
    }
    Picture picture{width, height, {}};
    picture.pixels.resize(canvas.size() * 4);
    for (std::size_t i = 0; i < canvas.size(); ++i) {
        const float alpha = canvas[i][3];
        for (int c = 0; c < 3; ++c) {
            // Undoes the premultiplying; an empty pixel has no colour to recover and stays zero
            // instead of dividing by zero.
            const float straight = alpha > 0 ? canvas[i][c] / alpha : 0;
            picture.pixels[i * 4 + c] =
                static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
        }
        picture.pixels[i * 4 + 3] =
            static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
    }
    return picture;
}

void ApplyVignette(Picture& picture, float strength) {
    if (!picture.isValid() || strength <= 0) return;
    const float cx = picture.width * 0.5f, cy = picture.height * 0.5f;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // 0 at the centre, 1 at the corners; darkening starts a third of the way out.
            const float dx = (x + 0.5f - cx) / cx, dy = (y + 0.5f - cy) / cy;
            // Both offsets near 1 at a corner, so halving the sum brings reach to about 1 there;
            // the middle of an edge gets about 0.71.
            const float reach = std::sqrt((dx * dx + dy * dy) * 0.5f);
            const float t = std::clamp((reach - 0.35f) / 0.65f, 0.0f, 1.0f);
            // The cubic starts and ends with zero slope, so no ring shows where darkening begins.
            // Strength 0.5 keeps about half the brightness at the corners. Strength must not
            // exceed 1, or keep turns negative there.
            const float keep = 1 - strength * t * t * (3 - 2 * t);
            std::uint8_t* pixel = &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(std::lround(pixel[c] * keep));
        }
    }
}

}  // namespace sf
