/*
 * Builds one template in an engine of its own, wakes it, and then offers searches over its objects
 * and the world boxes of its renderers. Construction publishes two profiles through Services,
 * builds, steps one frame and withdraws them again, so the components see a catalogue and a
 * loadout just for that time. The queries start from the root pointer and return empty lists when
 * nothing was built.
 */
#include "LoadedTemplate.h"

#include <algorithm>

#include "app/application/GameComponentTypes.h"
#include "combat/CatalogueCombatProfile.h"
#include "combat/FirstPersonProfile.h"
#include "platform/engine/Services.h"
#include "session/ItemDataReader.h"
#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf::test {
namespace {

constexpr float kFrame = 0.02f;

// Read from disk on first use and then shared by every template of the test run, so repeated loads
// do not parse the file again.
const ItemCatalogue& ShippedCatalogue() {
    static const ItemCatalogue catalogue =
        LoadItemInfo(std::string(SQUADFALL_DATA_DIR) + "/Item/ItemData.txt");
    return catalogue;
}

// A new player's loadout: the first item of each class, every item owned.
struct DefaultLoadout : FirstPersonProfile {
    // The slot indexes the list: slot 1 gives 1101, while -1 or 5 gives 0, meaning no item. The
    // flag is ignored.
    std::int32_t ItemIdInUse(std::int32_t slot, bool) const override {
        static constexpr std::int32_t kItems[] = {2101, 1101, 1201, 1301, 1401};
        return slot >= 0 && slot < 5 ? kItems[slot] : 0;
    }
    bool CheckItemHave(std::int32_t) const override { return true; }
    bool CheckItemExistedInDb(std::int32_t itemId) const override {
        return ShippedCatalogue().CheckItemExistedInDb(itemId);
    }
    std::int32_t LevelSpeed() const override { return 100; }
};

void Collect(GameObject& object, std::vector<GameObject*>& found) {
    found.push_back(&object);
    const Transform& transform = object.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i)
        Collect(transform.GetChild(i)->gameObject(), found);
}

}  // namespace

// Boxes touch when their ranges meet on all three axes, edges included. With x ranges 0 to 1 and
// 1.05 to 2, a slack of 0.1 passes since 1.05 <= 1.1, while a slack of 0 fails.
bool WorldBox::Touches(const WorldBox& other, float slack) const {
    return min.x <= other.max.x + slack && other.min.x <= max.x + slack && min.y <= other.max.y + slack &&
           other.min.y <= max.y + slack && min.z <= other.max.z + slack && other.min.z <= max.z + slack;
}

LoadedTemplate::LoadedTemplate(const std::string& path) {
    const LogCapture capture;
    registry = GameComponentTypes();
    loader = std::make_unique<ObjectFileLoader>(engineValue, registry);
    // Both profiles live on this stack frame, so the Services pointers must be cleared before the
    // constructor returns or they would dangle.
    CatalogueCombatProfile combatProfile(ShippedCatalogue());
    DefaultLoadout loadout;
    Services::Set<CombatProfile>(&combatProfile);
    Services::Set<FirstPersonProfile>(&loadout);
    rootValue = loader->BuildTemplate(path);
    // Must run while the profiles are still set, because components wake in this frame.
    engineValue.StepFrame(kFrame);
    Services::Set<CombatProfile>(nullptr);
    Services::Set<FirstPersonProfile>(nullptr);
    errorLines = capture.Errors();
    if (!rootValue) errorLines.push_back("nothing built from \"" + path + "\"");
}

LoadedTemplate::~LoadedTemplate() = default;

std::vector<GameObject*> LoadedTemplate::AllObjects() const {
    std::vector<GameObject*> found;
    if (rootValue) Collect(*rootValue, found);
    return found;
}

std::vector<GameObject*> LoadedTemplate::Named(const std::string& name) const {
    std::vector<GameObject*> found = AllObjects();
    std::erase_if(found, [&](const GameObject* object) { return object->name() != name; });
    return found;
}

std::vector<GameObject*> LoadedTemplate::Tagged(const std::string& tag) const {
    std::vector<GameObject*> found = AllObjects();
    std::erase_if(found, [&](const GameObject* object) { return object->tag() != tag; });
    return found;
}

std::vector<std::pair<GameObject*, WorldBox>> LoadedTemplate::RendererBoxes() const {
    std::vector<std::pair<GameObject*, WorldBox>> boxes;
    for (GameObject* object : AllObjects()) {
        const auto* renderer = object->GetComponent<MeshRenderer>();
        if (!renderer || !object->activeInHierarchy()) continue;
        const Transform& transform = object->transform();
        // Starts inside out, so the first corner replaces both limits.
        WorldBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        // Each bit of the corner number picks a side of one axis: corner 5, binary 101, takes +x,
        // -y and +z. With centre 0 and size 2 that is (1, -1, 1).
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local{renderer->center.x + renderer->size.x * ((corner & 1) ? 0.5f : -0.5f),
                                renderer->center.y + renderer->size.y * ((corner & 2) ? 0.5f : -0.5f),
                                renderer->center.z + renderer->size.z * ((corner & 4) ? 0.5f : -0.5f)};
            // All eight corners are transformed because under rotation any of them can become the
            // extreme one on a world axis.
            const Vector3 world = transform.TransformPoint(local);
            box.min = {std::min(box.min.x, world.x), std::min(box.min.y, world.y),
                       std::min(box.min.z, world.z)};
            box.max = {std::max(box.max.x, world.x), std::max(box.max.y, world.y),
                       std::max(box.max.z, world.z)};
        }
        boxes.emplace_back(object, box);
    }
    return boxes;
}

bool IsBelow(const GameObject& object, const std::string& ancestor) {
    // Starts at the parent, so an object named like the ancestor does not count as below itself.
    for (const Transform* at = object.transform().parent(); at; at = at->parent()) {
        if (at->gameObject().name() == ancestor) return true;
    }
    return false;
}

}  // namespace sf::test
