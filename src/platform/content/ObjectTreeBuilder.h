// Builds the OBJECTs of one object file into the running engine: each object
// with its name, tag, layer, active flag and local pose, its components (fields
// checked against the registry) and its children, or, for an object naming a
// "template", an instance of that template with the object's keys, components
// and children applied on top. Reference fields are collected as the tree
// grows and resolved by ResolveReferences once the whole file is built.
// Every problem is a logged error naming the file and JSON path; the object
// loads without the bad component, field or reference.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentErrors.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class ComponentRegistry;
class ComponentType;
class Component;
class Engine;
class GameObject;
class Transform;

class ObjectTreeBuilder {
public:
    // Object nesting past this depth is refused (the file's nesting limit keeps it lower anyway).
    static constexpr int kMaximumObjectDepth = 64;

    ObjectTreeBuilder(Engine& engine, const ComponentRegistry& registry, ContentErrors& errors,
                      std::string fileName);

    // One OBJECT at `pointer` in the file, below `parent` (null: a root of the scene).
    // Null when the value is not an object or its template could not be built
    // and the object cannot stand without it.
    GameObject* BuildObject(const nlohmann::json& object, const std::string& pointer, Transform* parent);

    // Points every reference field collected so far at its target; "/" paths
    // start from `roots`, the file's root objects.
    void ResolveReferences(const std::vector<GameObject*>& roots);

private:
    struct PendingReference {
        ObjectRef<Component> component;
        const ComponentType* type = nullptr;
        std::size_t fieldIndex = 0;
        std::string path;
        ObjectRef<GameObject> holder;
        std::string pointer;
    };

    GameObject* BuildObjectAt(const nlohmann::json& object, const std::string& pointer, Transform* parent,
                              int depth);
    GameObject* InstanceTemplate(const nlohmann::json& name, const std::string& pointer);
    void ApplyObjectKeys(GameObject& object, const nlohmann::json& node, const std::string& pointer);
    void BuildComponents(GameObject& object, const nlohmann::json& components, const std::string& pointer,
                         bool isInstanceRoot);
    void BuildComponent(GameObject& object, const nlohmann::json& component, const std::string& pointer,
                        bool isInstanceRoot);
    void Error(const std::string& pointer, std::string_view message) {
        errors.Report(fileName, pointer, message);
    }

    Engine& engine;
    const ComponentRegistry& registry;
    ContentErrors& errors;
    std::string fileName;
    std::vector<PendingReference> references;
};

}  // namespace sf
