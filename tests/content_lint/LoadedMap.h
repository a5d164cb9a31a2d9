// One map loaded for the lint the way a match loads it: the map's object file
// read by the real loader into a fresh engine, then the first frames run so
// every object has started and the scene's NavMeshSurface has baked its mesh.
// Keeps every log error written meanwhile, and reads the map's named points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "base/Log.h"
#include "base/Math.h"
#include "platform/engine/Engine.h"

namespace sf {
class GameObject;
class Navigation;
class PhysicsScene;
}  // namespace sf

namespace sf::test {

// A named point of the map: a spawn point, a pickup position or the player start.
struct MapPoint {
    std::string name;  // "ListSpawPos1/SpawPos1_3"
    Vector3 position;
};

class LoadedMap {
public:
    // Loads data/Maps/<mapId>.json; `bakeNavigation` runs the first frames (the bake).
    explicit LoadedMap(const std::string& mapId, bool bakeNavigation = true);
    ~LoadedMap();

    Engine& engine() { return engineValue; }
    // Log errors written while loading and starting, loader errors included.
    const std::vector<std::string>& errors() const { return errorLines; }
    std::size_t rootCount() const { return roots.size(); }
    GameObject* Root(const std::string& name) const;
    // The children of a root object, as points in world space (empty when it is missing).
    std::vector<MapPoint> ChildPoints(const std::string& rootName) const;
    // Every object of the map, roots and descendants, depth first.
    std::vector<GameObject*> AllObjects() const;

    PhysicsScene* physics() const;
    // The scene's baked navigation, or null when the map has none.
    Navigation* navigation() const;

private:
    Engine engineValue;
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    std::vector<GameObject*> roots;
    std::vector<std::string> errorLines;
};

}  // namespace sf::test
