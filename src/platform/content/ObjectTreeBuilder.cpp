/*
 * Builds game objects from the OBJECT values of one file, recursing through children and reporting
 * problems by JSON pointer while keeping as much of the tree as it can. Each object is created or
 * instanced first, then gets its own keys, components and children, and last its active state.
 * Object references are only queued during the build, because their targets may not exist yet. The
 * caller must therefore call ResolveReferences once all its roots are built.
 */
#include "platform/content/ObjectTreeBuilder.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/FieldValueReader.h"
#include "platform/content/ObjectPath.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

constexpr std::array<std::string_view, 10> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "template", "components", "children"};

// The pointer refers into the given JSON and is valid only as long as that document is.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

ObjectTreeBuilder::ObjectTreeBuilder(Engine& engine, const ComponentRegistry& registry, ContentErrors& errors,
                                     std::string fileName)
    : engine(engine), registry(registry), errors(errors), fileName(std::move(fileName)) {}

GameObject* ObjectTreeBuilder::BuildObject(const nlohmann::json& object, const std::string& pointer,
                                           Transform* parent) {
    return BuildObjectAt(object, pointer, parent, 0);
}

// Depth counts from 0 at a root, so an object at exactly kMaximumObjectDepth is still built. Null
// means that the node was left out and nothing was created for it.
GameObject* ObjectTreeBuilder::BuildObjectAt(const nlohmann::json& node, const std::string& pointer,
                                             Transform* parent, int depth) {
    if (!node.is_object()) {
        Error(pointer, "expected an object {\"name\": ...}; left out");
        return nullptr;
    }
    if (depth > kMaximumObjectDepth) {
        Error(pointer,
              "objects nested deeper than " + std::to_string(kMaximumObjectDepth) + " levels; left out");
        return nullptr;
    }
    // An unknown key, such as a misspelt one, is reported but does not stop the object from being
    // built.
    for (const auto& [key, value] : node.items()) {
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end())
            Error(JsonPointer(pointer, key), "unknown key of an object");
    }

    GameObject* object = nullptr;
    if (const nlohmann::json* templatePath = Member(node, "template"))
        object = InstanceTemplate(*templatePath, JsonPointer(pointer, "template"));
    // Taken before the fallback below, so an object whose template failed counts as a plain one
    // and its components are all added new.
    const bool isInstance = object != nullptr;
    if (!object) object = &engine.CreateGameObject("GameObject");
    // Parented before the keys are applied, so that position, rotation and scale are set as local
    // values under the final parent.
    if (parent) object->transform().SetParent(parent, false);
    ApplyObjectKeys(*object, node, pointer);

    if (const nlohmann::json* components = Member(node, "components")) {
        BuildComponents(*object, *components, JsonPointer(pointer, "components"), isInstance);
    }
    if (const nlohmann::json* children = Member(node, "children")) {
        const std::string childrenPointer = JsonPointer(pointer, "children");
        if (!children->is_array()) {
            Error(childrenPointer, "expected an array of objects");
        } else {
            // Results are ignored: a child that is left out does not affect its siblings, and the
            // index keeps later pointers in step with the file.
            for (std::size_t i = 0; i < children->size(); ++i)
                BuildObjectAt((*children)[i], JsonPointer(childrenPointer, i), &object->transform(),
                              depth + 1);
        }
    }
    // Last, so the whole subtree is in place before it goes inactive.
    if (const nlohmann::json* active = Member(node, "active")) {
        if (!active->is_boolean()) {
            Error(JsonPointer(pointer, "active"), "expected true or false");
        } else {
            object->SetActive(active->get<bool>());
        }
    }
    return object;
}

// Null tells the caller to carry on with a plain object, and the reason has been logged by then.
// For a path served by ObjectFileLoader, the call to the template runs BuildTemplate with a
// builder of its own. The instance's inner references are thus resolved against its own root
// before this file's keys change names or add children.
GameObject* ObjectTreeBuilder::InstanceTemplate(const nlohmann::json& name, const std::string& pointer) {
    if (!name.is_string() || !IsResourcePath(name.get_ref<const std::string&>())) {
        Error(pointer, "expected a template's resource path such as \"Props/crate_small\"");
        return nullptr;
    }
    const std::string& path = name.get_ref<const std::string&>();
    const std::string shown = Excerpt(path);
    const ObjectTemplate* found = engine.templates().Find(path);
    if (!found) {
        const std::string reason = engine.templates().WhyMissing(path);
        Error(pointer, "template \"" + shown + "\" not found" +
                           (reason.empty() ? "" : ": " + Excerpt(reason, 4 * kExcerptLength)) +
                           "; the object is built without it");
        return nullptr;
    }
    // Copy: building may register or replace templates.
    const ObjectTemplate objectTemplate = *found;
    GameObject* root = nullptr;
    // An exception from a template costs only that instance, and the rest of the file still loads.
    try {
        root = objectTemplate(engine);
    } catch (const std::exception& error) {
        Error(pointer, "template \"" + shown + "\" failed: " + error.what());
    }
    if (!root) Error(pointer, "template \"" + shown + "\" built no object; the object is built without it");
    return root;
}

// Touches only what the node names. A key that is absent or has a bad value leaves the object as
// it was, which for an instance means the value from its template.
void ObjectTreeBuilder::ApplyObjectKeys(GameObject& object, const nlohmann::json& node,
                                        const std::string& pointer) {
    if (const nlohmann::json* name = Member(node, "name")) {
        if (name->is_string() && !name->get_ref<const std::string&>().empty()) {
            object.SetName(name->get<std::string>());
        } else {
            Error(JsonPointer(pointer, "name"), "expected a non-empty string");
        }
    } else {
        // Only reported, so an unnamed object keeps "GameObject" or the name its template gave it.
        Error(pointer, "missing \"name\"; the object is called \"" + object.name() + "\"");
    }
    if (const nlohmann::json* tag = Member(node, "tag")) {
        if (tag->is_string() && !tag->get_ref<const std::string&>().empty()) {
            object.SetTag(tag->get<std::string>());
        } else {
            Error(JsonPointer(pointer, "tag"), "expected a non-empty string");
        }
    }
    if (const nlohmann::json* layer = Member(node, "layer")) {
        const std::optional<std::int32_t> number = ReadInt(*layer);
        // Both ends are allowed, so 31 is set while 32 or -1 is reported and the layer stays
        // unchanged.
        if (number && *number >= 0 && *number <= 31) {
            object.SetLayer(*number);
        } else {
            Error(JsonPointer(pointer, "layer"), "expected a layer from 0 to 31");
        }
    }
    Transform& transform = object.transform();
    // The key serves both to look up the member and to end the error's pointer, so a bad "scale"
    // is reported at ".../scale". An absent key is not an error.
    const auto readVector = [&](const char* key, auto apply) {
        const nlohmann::json* value = Member(node, key);
        if (!value) return;
        if (const std::optional<Vector3> vector = ReadVector3(*value)) {
            apply(*vector);
        } else {
            Error(JsonPointer(pointer, key), "expected [x, y, z]");
        }
    };
    readVector("position", [&](Vector3 position) { transform.SetLocalPosition(position); });
    readVector("rotation", [&](Vector3 degrees) { transform.SetLocalEulerAngles(degrees); });
    readVector("scale", [&](Vector3 scale) { transform.SetLocalScale(scale); });
}

void ObjectTreeBuilder::BuildComponents(GameObject& object, const nlohmann::json& components,
                                        const std::string& pointer, bool isInstanceRoot) {
    if (!components.is_array()) {
        Error(pointer, "expected an array of components");
        return;
    }
    for (std::size_t i = 0; i < components.size(); ++i)
        BuildComponent(object, components[i], JsonPointer(pointer, i), isInstanceRoot);
}

// Reads all fields before touching the object, then either changes a component the template
// supplied or adds a new one. A bad field is reported and dropped alone, while a missing or
// unknown type drops the whole component.
void ObjectTreeBuilder::BuildComponent(GameObject& object, const nlohmann::json& component,
                                       const std::string& pointer, bool isInstanceRoot) {
    if (!component.is_object()) {
        Error(pointer, "expected a component {\"type\": ...}; left out");
        return;
    }
    const nlohmann::json* typeName = Member(component, "type");
    if (!typeName) {
        Error(pointer, "missing \"type\"; component left out");
        return;
    }
    if (!typeName->is_string()) {
        Error(JsonPointer(pointer, "type"), "expected a component type name; component left out");
        return;
    }
    const ComponentType* type = registry.Find(typeName->get_ref<const std::string&>());
    if (!type) {
        // With this registry setting, unknown types are skipped without a log line.
        if (registry.leavesOutUnknownTypes()) return;
        Error(JsonPointer(pointer, "type"), "unknown component type \"" +
                                                Excerpt(typeName->get_ref<const std::string&>()) +
                                                "\"; component left out");
        return;
    }

    // Held locally until the component exists, since a queued reference needs a handle to it. If
    // the component is refused, its references are dropped with it.
    struct Reference {
        std::size_t fieldIndex;
        std::string path;
        std::string pointer;
    };
    std::vector<FieldSetting> settings;
    std::vector<Reference> componentReferences;
    for (const auto& [key, value] : component.items()) {
        if (key == "type") continue;
        const std::string fieldPointer = JsonPointer(pointer, key);
        const std::optional<std::size_t> index = type->FieldIndex(key);
        if (!index) {
            Error(fieldPointer, "unknown field of " + type->name());
            continue;
        }
        const ComponentField& field = type->fields()[*index];
        FieldRead read = ReadFieldValue(value, field);
        if (!read.value) {
            Error(fieldPointer,
                  std::string(NameOf(field.kind)) + " field of " + type->name() + ": " + read.error);
            continue;
        }
        // A reference is read as a path string and kept out of settings, so Apply and Add do not
        // receive it.
        if (field.kind == FieldKind::ObjectReference) {
            componentReferences.push_back({*index, std::get<std::string>(*read.value), fieldPointer});
        } else {
            settings.push_back({*index, std::move(*read.value)});
        }
    }
    // In the order the type declares its fields, so a field may rely on an earlier one.
    std::stable_sort(settings.begin(), settings.end(), [](const FieldSetting& a, const FieldSetting& b) {
        // nlohmann::json hands out keys in alphabetical order by default, so "color" comes before
        // "size" whatever the type declares. Sorting by index turns fields read as 2, 0, 1 into 0,
        // 1, 2.
        return a.fieldIndex < b.fieldIndex;
    });

    // Only an instance root looks for an existing component. If its template has one MeshRenderer
    // and the node lists two, both entries change that same component, whereas on a plain object
    // each entry adds its own.
    Component* built = isInstanceRoot ? type->FindOn(object) : nullptr;
    if (built) {
        // A refusal here leaves the component in place, so its references are still queued below.
        if (const std::string refusal = type->Apply(*built, settings); !refusal.empty())
            Error(pointer, type->name() + " kept as the template has it: " + refusal);
    } else {
        std::string refusal;
        built = type->Add(object, settings, refusal);
        if (!built) {
            Error(pointer, type->name() + " left out: " + refusal);
            return;
        }
    }
    for (Reference& reference : componentReferences) {
        // Component and holder are stored as handles, not raw pointers, because either may be
        // destroyed before the references are resolved. The JSON pointer is kept for the error
        // that may be logged then.
        references.push_back({built->ref(), type, reference.fieldIndex, std::move(reference.path),
                              object.ref(), std::move(reference.pointer)});
    }
}

// Must run after the whole tree is built, with the same roots, since they decide what "/Name"
// finds and where ".." stops. A reference whose target is not found is reported and left unset.
void ObjectTreeBuilder::ResolveReferences(const std::vector<GameObject*>& roots) {
    std::vector<PendingReference> pending;
    // Emptying the member list first means that a second call does not resolve the same references
    // again.
    pending.swap(references);
    for (const PendingReference& reference : pending) {
        Component* component = reference.component.Get();
        GameObject* holder = reference.holder.Get();
        // A component or holder that has gone since the build is skipped without an error, as
        // there is nothing left to set.
        if (!component || !holder) continue;
        GameObject* target = ResolveObjectPath(reference.path, *holder, roots);
        if (!target) {
            Error(reference.pointer,
                  "no object at \"" + Excerpt(reference.path) + "\"; the reference stays empty");
            continue;
        }
        reference.type->SetReference(*component, reference.fieldIndex, target);
    }
}

}  // namespace sf
