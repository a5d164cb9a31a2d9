// One picture's recipe as read from data/Pictures (format in PictureRecipeReader.cpp):
// its kind and size, the shapes of a vector picture or the scene and view of a
// rendered one, and the content files it reads, whose bytes go into its cache key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Math.h"

namespace sf {

enum class PictureKind { Vector, Minimap, View, Icon };

struct PictureColor {
    float r = 1, g = 1, b = 1, a = 1;
};

struct PictureGradient {
    bool isRadial = false;
    Vector2 from;                      // linear: where the first colour is; radial: the centre
    Vector2 to;                        // linear: where the last colour is; radial: a point on the rim
    std::vector<PictureColor> colors;  // spread evenly, at least two
};

enum class ShapeForm { Circle, Rect, Polygon, Line };

struct PictureShape {
    ShapeForm form = ShapeForm::Rect;
    Vector2 center;
    float radius = 0;             // circle
    Vector2 min, max;             // rect
    float corner = 0;             // rect: rounded corner radius
    std::vector<Vector2> points;  // polygon, line
    float stroke = 0;             // > 0: an outline (a line's width) instead of a fill
    PictureColor color;
    bool hasGradient = false;
    PictureGradient gradient;
    bool isErase = false;  // cuts its coverage out of what lies below
};

struct PictureRecipe {
    std::string name;
    std::string file;  // the recipe file it came from
    PictureKind kind = PictureKind::Vector;
    int width = 0;
    int height = 0;
    std::vector<PictureShape> shapes;  // vector

    // Minimap, view: the map's resource path ("Maps/Map_04"); icon: the template's.
    std::string scene;
    // Minimap: picture pixels per world unit and the world x, z at the picture's centre.
    float scale = 1;
    Vector2 center;
    // View: the object of the map whose pose the camera takes, its field of view
    // and how much the corners darken (0..1).
    std::string cameraObject;
    float fieldOfView = 60;
    float vignette = 0;
    // Icon: the direction the camera looks from (degrees around and above), and
    // the share of the picture left empty at each side.
    float yaw = 0;
    float pitch = 0;
    float margin = 0;
    // Icon: the band of the template's seen height that is framed (0 bottom, 1 top),
    // e.g. 0.75..1 for a head and shoulders; centred across.
    float partLow = 0;
    float partHigh = 1;

    std::uint64_t key = 0;  // hash of the recipe's own JSON
};

}  // namespace sf
