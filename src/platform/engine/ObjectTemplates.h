// Object templates: functions that build a ready object (with children and
// components) on an engine, registered under a resource path such as
// "Prefabs/Player/FPSPlayer" so game code can Instantiate them by path. A path
// nobody registered is asked of the template source (the object files under the
// resource root) when one is set. A scene may also hold an ObjectTemplate
// directly as a field. Missing templates are a logged error and a null object,
// never a crash.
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

// Templates beyond the registered ones, found by path on demand.
class TemplateSource {
public:
    virtual ~TemplateSource() = default;
    // The template at a path, or an empty one when there is none; not logged.
    virtual ObjectTemplate FindTemplate(std::string_view path) = 0;
    // Why there is no template at a path, for the caller's log line.
    virtual std::string WhyMissing(std::string_view path) = 0;
};

class ObjectTemplates {
public:
    // Registering a path again replaces its template.
    void Register(std::string path, ObjectTemplate objectTemplate);
    void Unregister(std::string_view path);
    // Registered, or supplied by the source.
    bool Contains(std::string_view path) const;
    // The registered template for a path, else the source's, or null when
    // neither has one (not logged here).
    const ObjectTemplate* Find(std::string_view path) const;

    // The source asked for unregistered paths (null: none). It must outlive its
    // setting; setting another forgets what the previous one supplied.
    void SetSource(TemplateSource* source);
    TemplateSource* source() const { return sourceValue; }
    // Why Find has nothing for a path ("" when the source gives no reason).
    std::string WhyMissing(std::string_view path) const;

private:
    std::map<std::string, ObjectTemplate, std::less<>> templates;
    TemplateSource* sourceValue = nullptr;
    // What the source supplied, kept so Find can hand out a stable pointer.
    mutable std::map<std::string, ObjectTemplate, std::less<>> sourcedTemplates;
};

}  // namespace sf
