// The component types of the layout editor's object file: CustomUIControl (on the
// panel) and DragAndDropController ("m_DraggingPlane" object reference) on each copy.
#pragma once

namespace sf {

class ComponentRegistry;

void RegisterLayoutEditorComponentTypes(ComponentRegistry& registry);

}  // namespace sf
