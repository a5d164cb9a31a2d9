/*
 * Makes the editor panel and its drag handles known to the component registry by name, so that
 * content can create them and fill in the plane reference.
 */
#include "layout_editor/LayoutEditorComponentTypes.h"

#include "layout_editor/CustomUIControl.h"
#include "layout_editor/DragAndDropController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

namespace sf {

void RegisterLayoutEditorComponentTypes(ComponentRegistry& registry) {
    registry.Register<CustomUIControl>("CustomUIControl");
    registry.Register<DragAndDropController>("DragAndDropController")
        .Reference("m_DraggingPlane", [](DragAndDropController& drag, GameObject* plane) {
            // Without a plane the reference is left empty, and the handle then does not move its
            // copy.
            drag.m_DraggingPlane = plane ? plane->ref() : ObjectRef<GameObject>();
        });
}

}  // namespace sf
