// Object templates: functions that build a ready object (with children and
// components) on an engine, registered under a resource path such as
// "Prefabs/Player/FPSPlayer" so game code can Instantiate them by path. A scene
// may also hold an ObjectTemplate directly as a field. Missing templates are a
// logged error and a null object, never a crash.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sf {

class Engine;
class GameObject;

// Builds the template's root object (children hang below it) and returns it.
using ObjectTemplate = std::function<GameObject*(Engine&)>;

class ObjectTemplates {
public:
    // Registering a path again replaces its template.
    void Register(std::string path, ObjectTemplate objectTemplate);
    void Unregister(std::string_view path);
    bool Contains(std::string_view path) const;
    // The template for a path, or null when none is registered (not logged here).
    const ObjectTemplate* Find(std::string_view path) const;

private:
    std::map<std::string, ObjectTemplate, std::less<>> templates;
};

}  // namespace sf
