// The platform's component types as object files know them. Each area
// registers its own; RegisterPlatformComponentTypes registers them all.
//
// Collider        "shape" enum box|sphere|capsule|wedge|cylinder (box); "size" vec3 full
//                 extents of box, wedge and cylinder ([1,1,1]); "radius", "height" floats of
//                 sphere and capsule (0.5, 2); "center" vec3; "isTrigger" bool. Wedges and
//                 cylinders become triangle meshes of the renderer's primitive geometry.
//                 Sizes are world units: the transform's scale does not apply.
// Rigidbody       "mass" float, "useGravity", "isKinematic", "freezeRotation" bools.
// MeshRenderer    "mesh" enum box|wedge|cylinder|capsule|sphere; "size" vec3 (scaled by the
//                 transform); "center" vec3; "color" color; "pattern" enum
//                 auto|plain|planks|bricks|plates|tiles|grain|stripes; "emissive",
//                 "castShadows" bools.
// SceneEnvironment "skyTop", "skyHorizon", "fogColor", "sunColor" colors; "fogStart",
//                 "fogEnd", "ambient" floats; "sunDirection" vec3.
// Camera          "fieldOfView", "nearClipPlane", "farClipPlane" floats.
// Light           "color", "intensity", "range" (a point light; effects drive it).
// NavMeshSurface  "agentRadius", "agentHeight", "agentClimb", "agentMaxSlope" (degrees),
//                 "cellSize", "cellHeight" floats.
// AudioSource     "clip" string, "volume", "pitch" floats, "loop", "mute" bools.
// Animator        "controller" resource path (an animator controller under data/Animation),
//                 "applyRootMotion" bool, "speed" float.
// Animation       "clipSet" resource path (a clip set under data/Animation).
// RectTransform   "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" vec2s.
// Canvas          "referenceResolution" vec2, "matchWidthOrHeight", "dragThreshold" floats, "sortingOrder"
//                 int (higher draws on top and takes presses first).
// RectMask        no fields: the children draw only inside the widget's rectangle.
// Label           "text" string, "color" color, "fontSize" float, "alignment" enum left|center|right.
// Image           "sprite" string, "color" color, "fillAmount" float, "fillMethod" enum
//                 horizontal|vertical|radial360, "raycastTarget" bool.
// Button          "interactable" bool.
// ToggleGroup     "allowSwitchOff" bool.
// Toggle          "isOn", "interactable" bools, "group" reference (an object with a ToggleGroup).
// Slider          "minValue", "maxValue" floats, "wholeNumbers" bool, "value" float,
//                 "direction" enum leftToRight|bottomToTop, "interactable" bool.
// TextInput       "text" string, "characterLimit" int, "multiLine", "interactable" bools.
// CharacterController "radius", "height" (caps included), "stepHeight", "slopeLimit" (degrees)
//                 floats, "useGravity" bool, "gravity" vec3; it adds its own capsule and body.
#pragma once

namespace sf {

class ComponentRegistry;

void RegisterPhysicsComponentTypes(ComponentRegistry& registry);
void RegisterGraphicsComponentTypes(ComponentRegistry& registry);
void RegisterNavigationComponentTypes(ComponentRegistry& registry);
void RegisterAudioComponentTypes(ComponentRegistry& registry);
void RegisterAnimationComponentTypes(ComponentRegistry& registry);
void RegisterUiComponentTypes(ComponentRegistry& registry);
void RegisterCharacterComponentTypes(ComponentRegistry& registry);

void RegisterPlatformComponentTypes(ComponentRegistry& registry);

}  // namespace sf
