// A zombie map loaded for tests the way its scene loads: the object file read
// by the real loader into the given engine, the first frame run so the scene's
// NavMeshSurface bakes (or reads its cached mesh) and registers the Navigation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/navigation/NavMeshSurface.h"

namespace sf::test {

class OfflineMap {
public:
    OfflineMap(Engine& engine, const std::string& mapId) {
        RegisterPlatformComponentTypes(registry);
        loader = std::make_unique<ObjectFileLoader>(engine, registry);
        roots = loader->LoadIntoScene("Maps/" + mapId);
        engine.StepFrame(0.02f);
    }

    Navigation* navigation() const {
        for (GameObject* root : roots) {
            for (auto* surface : root->GetComponentsInChildren<NavMeshSurface>(true)) {
                if (Navigation* found = surface->navigation()) return found;
            }
        }
        return nullptr;
    }

private:
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    std::vector<GameObject*> roots;
};

}  // namespace sf::test
