// Gives a screen layout to widget trees that were built without one (labels,
// buttons and panels with no RectTransform and no Canvas above them), so they
// can be seen and pressed: the tree's root gets a Canvas, and every widget
// object without a RectTransform gets one that this layout places each frame
// as a centred column, one row per widget, children under their parent's row.
// Widgets that carry their own RectTransform are never touched.
#pragma once

#include <vector>

#include "platform/engine/ObjectRef.h"
#include "platform/ui/RectTransform.h"

namespace sf {

class Engine;
class GameObject;

class UiAutoLayout {
public:
    // Row width of the column, in canvas units.
    float columnWidth = 520;
    float rowSpacing = 12;

    // Adopts new widget trees and places every adopted widget.
    void Update(Engine& engine);

    // Height of one widget's own row (0 when it shows nothing by itself).
    static float RowHeight(const GameObject& object);

private:
    void Adopt(GameObject& root);
    void AddMissingRects(GameObject& root);
    float BlockHeight(const GameObject& object) const;
    void Place(GameObject& object, float top, const UiRect& area);
    bool IsAutomatic(const GameObject& object) const;

    std::vector<ObjectRef<GameObject>> roots;
    std::vector<ObjectRef<Component>> automatic;
};

}  // namespace sf
