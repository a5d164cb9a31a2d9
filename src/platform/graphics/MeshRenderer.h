// What a player sees of an object: one primitive mesh (box, wedge, cylinder,
// capsule or sphere) of a given size at an offset from the object's origin, in
// one flat-shaded material. The desktop client draws every active, enabled
// MeshRenderer; colliders stay invisible. Sizes are full extents in the object's
// local units, so the transform's scale applies (unlike colliders).
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/graphics/PrimitiveMesh.h"
#include "platform/ui/Color.h"

namespace sf {

// A surface pattern drawn over the colour. Auto picks one from the object's
// surface tag ("Wood" planks, "Brick" bricks, "Metal" plates, ...).
enum class SurfacePattern { Auto, Plain, Planks, Bricks, Plates, Tiles, Grain, Stripes };

struct Material {
    Color color{0.7f, 0.7f, 0.7f, 1};
    SurfacePattern pattern = SurfacePattern::Auto;
    // Drawn at full brightness, unlit and unfogged (lamps, signs, muzzle glow).
    bool isEmissive = false;
};

class MeshRenderer : public Component {
public:
    PrimitiveKind mesh = PrimitiveKind::Box;
    Vector3 size{1, 1, 1};
    Vector3 center{};
    Material material;
    bool castsShadows = true;
    // How far this instance has dissolved away, 0 whole to 1 gone; per renderer,
    // so a dissolving body never changes another's look.
    float dissolve = 0;
};

}  // namespace sf
