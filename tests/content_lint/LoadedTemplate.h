// One template built for the lint the way the game builds it: by path through
// the real loader into a fresh engine, then one frame so every component has
// woken (animators read their controllers, animations their clip sets), with
// the shipped item catalogue behind the weapons and the player's default loadout.
// Keeps every log error written meanwhile and answers questions about the tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "base/Math.h"
#include "platform/engine/Engine.h"

namespace sf {
class GameObject;
}

namespace sf::test {

// A world-space box around a renderer's mesh.
struct WorldBox {
    Vector3 min, max;
    bool Touches(const WorldBox& other, float slack) const;
};

class LoadedTemplate {
public:
    explicit LoadedTemplate(const std::string& path);
    ~LoadedTemplate();

    Engine& engine() { return engineValue; }
    GameObject* root() const { return rootValue; }
    // Log errors written while building and waking, loader errors included.
    const std::vector<std::string>& errors() const { return errorLines; }
    // The root and its descendants, depth first, inactive ones included.
    std::vector<GameObject*> AllObjects() const;
    std::vector<GameObject*> Named(const std::string& name) const;
    std::vector<GameObject*> Tagged(const std::string& tag) const;
    // The boxes of the active renderers, with the object that holds each.
    std::vector<std::pair<GameObject*, WorldBox>> RendererBoxes() const;

private:
    Engine engineValue;
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    GameObject* rootValue = nullptr;
    std::vector<std::string> errorLines;
};

// True when `object` lies below an object named `ancestor` (not counting itself).
bool IsBelow(const GameObject& object, const std::string& ancestor);

}  // namespace sf::test
