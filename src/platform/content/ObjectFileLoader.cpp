/*
 * Turns resource paths into parsed object files and hands their JSON to ObjectTreeBuilder, either
 * for a whole scene or for one template. Lookups go through Locate, which picks a path's own file
 * or its family's row, and through Read, which keeps one parsed or refused result per file in the
 * cache. The loader registers itself as the engine's template source, so a template named inside a
 * file can lead back into BuildTemplate while an outer build is still running. The stack
 * templatesBeingBuilt is shared by those nested calls and stops loops.
 */
#include "platform/content/ObjectFileLoader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/content/FamilyPath.h"
#include "platform/content/FieldValueReader.h"
#include "platform/content/ObjectTreeBuilder.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

constexpr std::string_view kObjectFileEnding = ".json";
constexpr std::string_view kFamilyFileEnding = ".family.json";
// Far above any real map; a bigger file is a mistake, not content.
constexpr std::uintmax_t kMaximumFileBytes = 64u * 1024u * 1024u;

// Pops the template path pushed for a build, however the build ends.
class BuildStackEntry {
public:
    BuildStackEntry(std::vector<std::string>& stack, std::string path) : stack(stack) {
        stack.push_back(std::move(path));
    }
    ~BuildStackEntry() { stack.pop_back(); }
    // A copy would pop the stack a second time and remove the entry of an outer build.
    BuildStackEntry(const BuildStackEntry&) = delete;
    BuildStackEntry& operator=(const BuildStackEntry&) = delete;

private:
    std::vector<std::string>& stack;
};

}  // namespace

ObjectFileLoader::ObjectFileLoader(Engine& engine, const ComponentRegistry& registry)
    : engine(engine), registry(registry) {
    if (engine.templates().source()) LogWarning("ObjectFileLoader replaces the engine's template source");
    engine.templates().SetSource(this);
}

// The source is cleared only if it is still this loader, so one that has since taken its place
// stays registered.
ObjectFileLoader::~ObjectFileLoader() {
    if (engine.templates().source() == this) engine.templates().SetSource(nullptr);
}

// The cast also gives null when there is no source or when the source is of another class.
ObjectFileLoader* ObjectFileLoader::Of(Engine& engine) {
    return dynamic_cast<ObjectFileLoader*>(engine.templates().source());
}

// Combines the last folder of the root with the path and ending, dropping a leading "Data/". With
// a root of "/game/data", both "Maps/Map_04" and "Data/Maps/Map_04" become
// "data/Maps/Map_04.json".
std::string ObjectFileLoader::DisplayName(std::string_view resourcePath, std::string_view ending) const {
    const std::filesystem::path root = engine.resources().root().lexically_normal();
    std::filesystem::path folder = root.filename();
    // A root written with a trailing slash, such as "/game/data/", has an empty filename, so the
    // name is taken from its parent path, "/game/data".
    if (folder.empty()) folder = root.parent_path().filename();
    std::string_view relative = resourcePath;
    if (relative.starts_with("Data/")) relative.remove_prefix(5);
    return (folder / (std::string(relative) + std::string(ending))).generic_string();
}

// The error_code overload makes a failed file query count as "does not exist" instead of throwing.
bool ObjectFileLoader::Exists(std::string_view resourcePath, std::string_view ending) const {
    const auto file = engine.resources().FileFor(resourcePath, ending);
    std::error_code error;
    return file && std::filesystem::is_regular_file(*file, error);
}

// Returns the cached parse while write time and size both match the file on disk, and otherwise
// reads the file again. On null, missing holds the reason for the caller to log, while the details
// of a refusal go to errors at the time of reading.
std::shared_ptr<const ObjectFile> ObjectFileLoader::Read(std::string_view resourcePath,
                                                         std::string_view ending, ObjectFileKind kind,
                                                         std::string& missing) {
    const std::string name = DisplayName(resourcePath, ending);
    const auto file = engine.resources().FileFor(resourcePath, ending);
    if (!file || !IsResourcePath(resourcePath)) {
        missing = "\"" + std::string(resourcePath) + "\" is not a resource path";
        return nullptr;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error)) {
        // Forgetting a vanished file means that it is parsed afresh if it comes back, even with
        // the same time and size.
        cache.erase(*file);
        missing = "no file " + name;
        return nullptr;
    }
    const auto writeTime = std::filesystem::last_write_time(*file, error);
    const auto size = std::filesystem::file_size(*file, error);
    if (error) {
        missing = name + " cannot be read: " + error.message();
        return nullptr;
    }
    if (const auto cached = cache.find(*file);
        cached != cache.end() && cached->second.writeTime == writeTime && cached->second.size == size) {
        // A cached refusal is answered without parsing again, so its errors are not logged a
        // second time.
        if (!cached->second.file) missing = name + " was refused (see the error logged when it was read)";
        return cached->second.file;
    }
    // The entry starts out as a refusal, and only a successful parse fills in its file.
    CachedFile entry{writeTime, size, nullptr};
    // The size is checked before the file is opened, so an oversized one is never pulled into
    // memory. Exactly 67108864 bytes still passes.
    if (size > kMaximumFileBytes) {
        errors.ReportFile(name, "larger than " + std::to_string(kMaximumFileBytes) + " bytes; file refused");
    } else {
        std::ifstream stream(*file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        if (!stream) {
            errors.ReportFile(name, "cannot be read; file refused");
        } else if (auto parsed = ObjectFile::Parse(text.str(), name, kind, errors)) {
            entry.file = std::make_shared<const ObjectFile>(std::move(*parsed));
        }
    }
    if (!entry.file) missing = name + " was refused (see the error logged when it was read)";
    // Refusals are stored too. Replacing an older entry drops only the cache's share of it, so a
    // build that still holds the earlier ObjectFile can go on using it.
    cache[*file] = entry;
    return entry.file;
}

// A path's own file wins over its family. Once that file exists, a refusal or an empty object list
// ends the search, with no fallback to the family row. Exactly one of site and missing is filled
// in on return.
ObjectFileLoader::Located ObjectFileLoader::Locate(std::string_view path) {
    Located located;
    if (!IsResourcePath(path)) {
        located.missing = "\"" + std::string(path) + "\" is not a resource path";
        return located;
    }
    if (Exists(path, kObjectFileEnding)) {
        const auto file = Read(path, kObjectFileEnding, ObjectFileKind::Objects, located.missing);
        if (!file) return located;
        if (file->objects().empty()) {
            located.missing = file->name() + " holds no object";
            return located;
        }
        if (file->objects().size() > 1) {
            errors.Report(file->name(), "/objects",
                          "a template file holds one root object, not " +
                              std::to_string(file->objects().size()) + "; the first is used");
        }
        // The object pointer points into the parsed file, so the site carries the shared_ptr along
        // to keep that JSON alive.
        located.site = TemplateSite{file, &file->objects()[0], "/objects/0"};
        return located;
    }
    // For "Weapons/weapon_1101" the prefix is "Weapons/weapon_" and the id is "1101", which leads
    // to the row at "/rows/1101" of "Weapons/weapon_.family.json".
    const std::optional<FamilyPath> family = SplitFamilyPath(path);
    if (!family) {
        located.missing = "no file " + DisplayName(path, kObjectFileEnding);
        return located;
    }
    const std::string familyName = DisplayName(family->prefix, kFamilyFileEnding);
    if (!Exists(family->prefix, kFamilyFileEnding)) {
        located.missing =
            "no file " + DisplayName(path, kObjectFileEnding) + " and no family file " + familyName;
        return located;
    }
    const auto file = Read(family->prefix, kFamilyFileEnding, ObjectFileKind::Family, located.missing);
    if (!file) return located;
    const auto row = file->rows().find(family->id);
    if (row == file->rows().end()) {
        located.missing = "no row " + family->id + " in family " + family->prefix + " (" + familyName + ")";
        return located;
    }
    located.site = TemplateSite{file, &*row, JsonPointer("/rows", family->id)};
    return located;
}

// Locates the template only to learn whether it exists. The returned function locates it again on
// each call, so it picks up edits made on disk in between. It captures this loader by raw pointer
// and must not be called after the loader is destroyed.
ObjectTemplate ObjectFileLoader::FindTemplate(std::string_view path) {
    if (!Locate(path).site) return {};
    return [this, path = std::string(path)](Engine& target) -> GameObject* {
        // BuildTemplate creates its objects in this loader's own engine, so a request for a
        // different engine is refused.
        if (&target != &engine) {
            LogError("Object file template \"" + path + "\" asked for by another engine");
            return nullptr;
        }
        return BuildTemplate(path);
    };
}

// The result is empty when the path can be located.
std::string ObjectFileLoader::WhyMissing(std::string_view path) { return Locate(path).missing; }

// Refuses a path that is already being built further out, and refuses any path once 32 builds are
// in progress. If A instances B and B instances A, the second request for A logs "A -> B -> A" and
// returns null, which unwinds the recursion.
GameObject* ObjectFileLoader::BuildTemplate(std::string_view path) {
    const std::string name(path);
    if (std::find(templatesBeingBuilt.begin(), templatesBeingBuilt.end(), name) !=
            templatesBeingBuilt.end() ||
        templatesBeingBuilt.size() >= static_cast<std::size_t>(kMaximumTemplateNesting)) {
        std::string chain;
        for (const std::string& outer : templatesBeingBuilt) chain += outer + " -> ";
        errors.ReportFile(path, "template instancing loops or nests too deep: " + chain + name);
        return nullptr;
    }
    const Located located = Locate(path);
    if (!located.site) {
        errors.ReportFile(path, "template not found: " + located.missing);
        return nullptr;
    }
    // Pushed before the build starts, so nested BuildTemplate calls see this path. It comes off
    // again on return or when an exception passes through.
    const BuildStackEntry entry(templatesBeingBuilt, name);
    // The local located keeps the file alive for the whole build, even if a nested Read replaces
    // its cache entry.
    const TemplateSite& site = *located.site;
    GameObject* root = nullptr;
    engine.BuildHoldingAwake([&] {
        ObjectTreeBuilder builder(engine, registry, errors, site.file->name());
        root = builder.BuildObject(*site.object, site.pointer, nullptr);
        // The template's root is the only root given, so paths in its references cannot reach into
        // the scene or file that instances it.
        if (root) builder.ResolveReferences({root});
    });
    return root;
}

std::vector<GameObject*> ObjectFileLoader::LoadIntoScene(std::string_view path) {
    std::string missing;
    const auto file = Read(path, kObjectFileEnding, ObjectFileKind::Objects, missing);
    if (!file) {
        errors.ReportFile(path, "not loaded: " + missing);
        return {};
    }
    std::vector<GameObject*> roots;
    engine.BuildHoldingAwake([&] {
        ObjectTreeBuilder builder(engine, registry, errors, file->name());
        const std::string listPointer(file->listPointer());
        for (std::size_t i = 0; i < file->objects().size(); ++i) {
            // An object that could not be built is skipped, but the pointer still uses its index
            // in the file, so log lines match the JSON.
            if (GameObject* root =
                    builder.BuildObject(file->objects()[i], JsonPointer(listPointer, i), nullptr))
                roots.push_back(root);
        }
        // Runs after the loop, so an early object can refer to a root that comes later in the
        // file.
        builder.ResolveReferences(roots);
    });
    return roots;
}

}  // namespace sf
