// The one loader of object files: maps, templates and families under the
// engine's resource root, read into the running scene or built as templates.
// While it lives it is the engine's template source, so Instantiate and Find
// by path fall back to object files and families when no C++ template is
// registered under the path. Parsed files are kept until they change on disk.
//
// Object file format (version 1)
// ------------------------------
// Every object file is JSON named after its resource path plus ".json":
// "Maps/Map_04" is <root>/Maps/Map_04.json, "Props/crate_small" is
// <root>/Props/crate_small.json.
//
//   { "format": 1, "objects": [OBJECT, ...] }
//
// A scene file (a map) holds any number of root objects; a template file holds
// exactly one (the template's root). Unknown top-level keys are logged errors.
//
// OBJECT:
//   { "name": "Crate",                 required, non-empty
//     "tag": "Wood",                   default "Untagged"
//     "layer": 10,                     0-31, default 0
//     "active": true,                  default true
//     "position": [0, 0, 0],           local position, default 0
//     "rotation": [0, 90, 0],          local Euler angles in degrees (x, y, z), default 0
//     "scale": [1, 1, 1],              local scale, default 1
//     "template": "Props/crate_small", optional: this object is an instance of that template
//     "components": [COMPONENT, ...],
//     "children": [OBJECT, ...] }
//
// COMPONENT: { "type": "MeshRenderer", "mesh": "box", "size": [4, 3, 0.3], "color": "#a05a2c" }
// "type" names a type of the ComponentRegistry; every other key is one of its
// fields, of kind bool, int, float, string, vec2 [x, y], vec3 [x, y, z], color
// ("#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0-1), enum (one of the
// type's choices), resource path ("Props/crate_small") or object reference.
// The platform's types and their fields are listed in PlatformComponentTypes.h.
//
// Object references hold a path relative to the object that holds the
// component: "." itself, "Muzzle" its child, "../Body/Head" up one then down,
// "/ListSpawPos1" from the file's root objects. They resolve once the whole
// file (with its instances) is built; an unknown one stays empty.
//
// Instances: an object with "template" is built by instancing the template (a
// registered C++ template or another object file); then its own name, tag,
// layer, active and transform keys (those present) replace the instance
// root's; each of its components whose type the instance root already has sets
// the given fields on that component (the first of the type), other components
// are added; its children are added below the instance root.
//
// Families: a path of a family prefix and a four-digit id
// ("Weapons/weapon_1101") with no file of its own resolves through the family
// file named after the prefix, <root>/Weapons/weapon_.family.json:
//   { "format": 1, "rows": { "1101": OBJECT, "1102": OBJECT } }
// Each row is the OBJECT of the template with that id (usually an instance of
// a shared model with a few fields overridden).
//
// Errors: a file that does not parse is refused with file, line and column,
// and the game goes on without it. Every other problem (unknown type or field,
// a value of the wrong kind, a bad reference, a missing template or family
// row) is a logged error naming the file and the JSON path, e.g.
//   data/Maps/Map_04.json: /objects/3/components/1/sizee: unknown field of MeshRenderer
// and the object loads without the bad component, field or reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentErrors.h"
#include "platform/content/ObjectFile.h"
#include "platform/engine/ObjectTemplates.h"

namespace sf {

class ComponentRegistry;
class Engine;
class GameObject;

class ObjectFileLoader final : public TemplateSource {
public:
    // Template instancing deeper than this is refused (a template that instances itself, say).
    static constexpr int kMaximumTemplateNesting = 32;

    // Becomes the engine's template source until destroyed. The registry must outlive it.
    ObjectFileLoader(Engine& engine, const ComponentRegistry& registry);
    ~ObjectFileLoader() override;
    ObjectFileLoader(const ObjectFileLoader&) = delete;
    ObjectFileLoader& operator=(const ObjectFileLoader&) = delete;

    // The loader that is the engine's template source, or null.
    static ObjectFileLoader* Of(Engine& engine);

    // Builds every root object of the file at a resource path into the running
    // scene and returns them; empty (logged) when the file is missing or refused.
    std::vector<GameObject*> LoadIntoScene(std::string_view path);
    // Builds the template at a path (an object file or a family row) as a new
    // root object; null (logged) when there is none.
    GameObject* BuildTemplate(std::string_view path);

    // Every content error logged by this loader so far.
    int errorCount() const { return errors.count(); }
    // The file of a resource path as log lines name it ("data/Maps/Map_04.json").
    std::string DisplayName(std::string_view resourcePath, std::string_view ending = ".json") const;

    ObjectTemplate FindTemplate(std::string_view path) override;
    std::string WhyMissing(std::string_view path) override;

private:
    struct CachedFile {
        std::filesystem::file_time_type writeTime;
        std::uintmax_t size = 0;
        std::shared_ptr<const ObjectFile> file;  // null: refused
    };
    // Where a template's OBJECT lives: its file and the value in it.
    struct TemplateSite {
        std::shared_ptr<const ObjectFile> file;
        const nlohmann::json* object = nullptr;
        std::string pointer;
    };

    struct Located {
        std::optional<TemplateSite> site;
        std::string missing;  // why there is no site
    };

    // The parsed file of a resource path, or null with the reason: missing or
    // refused (its parse errors are logged when it is read, once per version).
    std::shared_ptr<const ObjectFile> Read(std::string_view resourcePath, std::string_view ending,
                                           ObjectFileKind kind, std::string& missing);
    // Where the template of a path lives: its own file, else its family's row.
    Located Locate(std::string_view path);
    bool Exists(std::string_view resourcePath, std::string_view ending) const;

    Engine& engine;
    const ComponentRegistry& registry;
    ContentErrors errors;
    std::map<std::filesystem::path, CachedFile> cache;
    std::vector<std::string> templatesBeingBuilt;
};

}  // namespace sf
