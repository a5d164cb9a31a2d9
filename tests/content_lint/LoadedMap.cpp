/*
 * Loads a whole map into a private engine in the constructor and then answers questions about the
 * resulting object tree. The component types are registered first, the loader fills the scene, and
 * an optional single frame starts the objects. The root list is kept from loading, and each query
 * walks the tree again, so later changes to its children show up.
 */
#include "LoadedMap.h"

#include "effects/EffectsComponentTypes.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/PhysicsScene.h"

namespace sf::test {
namespace {

constexpr float kFrame = 0.02f;

// Adds the object before its children, so a parent comes ahead of its descendants in the list.
void Collect(GameObject& object, std::vector<GameObject*>& found) {
    found.push_back(&object);
    const Transform& transform = object.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i)
        Collect(transform.GetChild(i)->gameObject(), found);
}

}  // namespace

LoadedMap::LoadedMap(const std::string& mapId, bool bakeNavigation) {
    // Opened before any other work, so errors from registering, loading and starting are all
    // captured.
    const LogCapture capture;
    RegisterPlatformComponentTypes(registry);
    RegisterEffectsComponentTypes(registry);
    loader = std::make_unique<ObjectFileLoader>(engineValue, registry);
    roots = loader->LoadIntoScene("Maps/" + mapId);
    // Starts every object: colliders enter the physics world, the NavMeshSurface bakes.
    if (bakeNavigation) engineValue.StepFrame(kFrame);
    errorLines = capture.Errors();
    // Guarantees at least one error when no root was loaded, even if the loader logged nothing.
    if (roots.empty()) errorLines.push_back("nothing loaded from " + loader->DisplayName("Maps/" + mapId));
}

LoadedMap::~LoadedMap() = default;

// Searches the roots alone. With duplicate names the first loaded wins.
GameObject* LoadedMap::Root(const std::string& name) const {
    for (GameObject* root : roots) {
        if (root->name() == name) return root;
    }
    return nullptr;
}

// Takes direct children only; grandchildren are not listed.
std::vector<MapPoint> LoadedMap::ChildPoints(const std::string& rootName) const {
    std::vector<MapPoint> points;
    GameObject* root = Root(rootName);
    if (!root) return points;
    const Transform& parent = root->transform();
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        const Transform* child = parent.GetChild(i);
        points.push_back({rootName + "/" + child->gameObject().name(), child->position()});
    }
    return points;
}

std::vector<GameObject*> LoadedMap::AllObjects() const {
    std::vector<GameObject*> found;
    for (GameObject* root : roots) Collect(*root, found);
    return found;
}

PhysicsScene* LoadedMap::physics() const { return PhysicsScene::Find(engineValue); }

// Returns the navigation of the first surface in depth-first order. Without the constructor's
// frame the bake has not run.
Navigation* LoadedMap::navigation() const {
    for (GameObject* object : AllObjects()) {
        if (auto* surface = object->GetComponent<NavMeshSurface>()) return surface->navigation();
    }
    return nullptr;
}

}  // namespace sf::test
