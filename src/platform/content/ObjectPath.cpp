/*
 * Walks a slash-separated path one part at a time from the object holding a reference to the
 * object it names. The given roots bound the walk: a leading "/" picks among them by name, and
 * ".." does not climb past one. A part that is empty or matches nothing ends the search with null.
 */
#include "platform/content/ObjectPath.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace sf {
namespace {

// Destroyed children are passed over, so a live sibling with the same name can still be found.
GameObject* ChildNamed(const GameObject& parent, std::string_view name) {
    const Transform& transform = parent.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        GameObject& child = transform.GetChild(i)->gameObject();
        if (!child.isDestroyed() && child.name() == name) return &child;
    }
    return nullptr;
}

}  // namespace

GameObject* ResolveObjectPath(std::string_view path, GameObject& from,
                              const std::vector<GameObject*>& roots) {
    if (path.empty()) return nullptr;
    const auto isRoot = [&roots](const GameObject* object) {
        return std::find(roots.begin(), roots.end(), object) != roots.end();
    };
    GameObject* at = &from;
    bool isAboveRoots = false;  // after a leading '/': the next name picks a root object
    if (path.front() == '/') {
        isAboveRoots = true;
        path.remove_prefix(1);
        if (path.empty()) return nullptr;
    }
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash yields an empty last part: "a/"
    // gives "a" and then "", which is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) return nullptr;
        if (part == ".") {
            if (isAboveRoots) return nullptr;
            continue;
        }
        if (part == "..") {
            // Without the root check, ".." could climb from a file's root into whatever object it
            // has been parented to.
            if (isAboveRoots || isRoot(at)) return nullptr;
            Transform* parent = at->transform().parent();
            if (!parent) return nullptr;
            at = &parent->gameObject();
            continue;
        }
        if (isAboveRoots) {
            const auto found = std::find_if(roots.begin(), roots.end(), [part](const GameObject* root) {
                return root && !root->isDestroyed() && root->name() == part;
            });
            if (found == roots.end()) return nullptr;
            at = *found;
            isAboveRoots = false;
            continue;
        }
        at = ChildNamed(*at, part);
        if (!at) return nullptr;
    }
    return isAboveRoots ? nullptr : at;
}

}  // namespace sf
