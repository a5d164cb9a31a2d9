/*
 * Finds a picture by name, going from the cheapest source to the dearest: runtime pictures, those
 * already loaded, the cache file, and last painting or rendering it. The constructor reads the
 * recipes once, and they stay unchanged after that. For each picture not yet in memory, Load
 * computes a key from the recipe and its input files, and that key decides whether the cache file
 * still counts. Failures are logged and give null, so one bad recipe does not stop the others.
 */
#include "platform/pictures/PictureLibrary.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "base/Log.h"
#include "platform/pictures/PictureCacheFile.h"
#include "platform/pictures/PictureRecipeReader.h"
#include "platform/pictures/RuntimePictures.h"
#include "platform/pictures/VectorPainter.h"

namespace sf {
namespace {

// An empty file gives an empty string, which callers can tell from a file that cannot be opened.
std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes the running hash, so calls can be chained: hashing "a" and then "b" gives the same as
// hashing "ab".
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash) {
    for (const char letter : text) {
        hash ^= static_cast<unsigned char>(letter);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Searches at every depth and keeps duplicates, which InputsOf filters out. A value that is
// neither object nor array adds nothing.
void CollectTemplates(const nlohmann::json& value, std::vector<std::string>& found) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            if (key == "template" && child.is_string()) found.push_back(child.get<std::string>());
            CollectTemplates(child, found);
        }
    } else if (value.is_array()) {
        for (const auto& child : value) CollectTemplates(child, found);
    }
}

// The family file of a path ending in four digits ("Weapons/weapon_1101" -> "Weapons/weapon_").
std::optional<std::string> FamilyPrefix(const std::string& path) {
    if (path.size() < 5) return std::nullopt;
    for (std::size_t i = path.size() - 4; i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') return std::nullopt;
    }
    const std::string prefix = path.substr(0, path.size() - 4);
    // A name made of digits alone has no family: "Weapons/1101" would leave just "Weapons/".
    if (prefix.empty() || prefix.back() == '/') return std::nullopt;
    return prefix;
}

const char* KindName(PictureKind kind) {
    switch (kind) {
        case PictureKind::Vector:
            return "vector";
        case PictureKind::Minimap:
            return "minimap";
        case PictureKind::View:
            return "view";
        case PictureKind::Icon:
            return "icon";
    }
    return "?";
}

}  // namespace

PictureLibrary::PictureLibrary(std::filesystem::path recipeFolderIn, std::filesystem::path resourceRootIn,
                               std::filesystem::path cacheFolderIn)
    : recipeFolder(std::move(recipeFolderIn)),
      resourceRoot(std::move(resourceRootIn)),
      cacheFolder(std::move(cacheFolderIn)) {
    // Needs recipeFolder, which the initializer list has set by now.
    ReadRecipes();
}

std::filesystem::path PictureLibrary::DefaultRecipeFolder() {
    return std::filesystem::path(SQUADFALL_DATA_DIR) / "Pictures";
}

std::filesystem::path PictureLibrary::DefaultResourceRoot() { return SQUADFALL_DATA_DIR; }

std::filesystem::path PictureLibrary::DefaultCacheFolder() { return SQUADFALL_PICTURE_CACHE_DIR; }

// An unreadable index leaves the library without recipes, while an unreadable recipe file is
// skipped and the rest are still read.
void PictureLibrary::ReadRecipes() {
    const std::filesystem::path indexPath = recipeFolder / "index.json";
    const auto keep = [&](const std::vector<std::string>& found) {
        for (const std::string& error : found) LogError("Picture recipe " + error);
        errors.insert(errors.end(), found.begin(), found.end());
    };
    const std::optional<std::string> indexText = ReadText(indexPath);
    if (!indexText) {
        keep({indexPath.string() + ": cannot be read; no picture can be made"});
        return;
    }
    const PictureIndex index = ReadPictureIndex(*indexText, indexPath.string());
    keep(index.errors);
    for (const std::string& file : index.files) {
        const std::filesystem::path path = recipeFolder / file;
        const std::optional<std::string> text = ReadText(path);
        if (!text) {
            keep({path.string() + ": cannot be read"});
            continue;
        }
        PictureRecipeFile read = ReadPictureRecipes(*text, path.string());
        keep(read.errors);
        for (PictureRecipe& recipe : read.pictures) {
            // The first recipe in index order wins, and later ones of the same name are reported
            // and dropped.
            if (recipes.count(recipe.name)) {
                keep({path.string() + ": /pictures/" + recipe.name + ": already made by " +
                      recipes[recipe.name].file});
                continue;
            }
            // Copied first, because the recipe that holds the name is moved from in the next call.
            const std::string name = recipe.name;
            recipes.emplace(name, std::move(recipe));
        }
    }
}

std::vector<std::string> PictureLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, recipe] : recipes) names.push_back(name);
    return names;
}

// The pointer stays good for the library's lifetime, as recipes are added only during
// construction.
const PictureRecipe* PictureLibrary::Recipe(const std::string& name) const {
    const auto found = recipes.find(name);
    return found == recipes.end() ? nullptr : &found->second;
}

// Walks the references with a stack instead of recursion. The order of the result matters, since
// KeyOf chains its hash through the files in turn.
std::vector<std::filesystem::path> PictureLibrary::InputsOf(const PictureRecipe& recipe) const {
    std::vector<std::filesystem::path> inputs;
    if (recipe.kind == PictureKind::Vector) return inputs;
    std::set<std::string> seen;
    std::vector<std::string> pending{recipe.scene};
    while (!pending.empty()) {
        const std::string path = pending.back();
        pending.pop_back();
        std::filesystem::path file = resourceRoot / (path + ".json");
        // An object without a file of its own is looked up in its family: "Weapons/weapon_1101"
        // then reads "Weapons/weapon_.family.json".
        if (!std::filesystem::exists(file)) {
            if (const std::optional<std::string> prefix = FamilyPrefix(path))
                file = resourceRoot / (*prefix + ".family.json");
        }
        // Compares files, not resource paths, so two weapons of one family add their shared file
        // once. This also ends the walk when templates refer to each other in a circle.
        if (!seen.insert(file.string()).second) continue;
        inputs.push_back(file);
        const std::optional<std::string> text = ReadText(file);
        if (!text) continue;
        // The flags turn exceptions off and allow comments. Malformed JSON gives a discarded value
        // in which no templates are found, but the file is already listed and its bytes still
        // count in the key.
        const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false, true);
        std::vector<std::string> templates;
        CollectTemplates(root, templates);
        for (const std::string& found : templates) {
            // The limit stops new paths from being queued once 4096 files have been seen.
            if (IsPictureName(found) && seen.size() < 4096) pending.push_back(found);
        }
    }
    return inputs;
}

// A vector picture has no inputs, so its key is the recipe's own. Paths are hashed relative to
// resourceRoot, so moving the whole data folder does not change the keys.
std::uint64_t PictureLibrary::KeyOf(const PictureRecipe& recipe) const {
    std::uint64_t key = recipe.key;
    for (const std::filesystem::path& input : InputsOf(recipe)) {
        // A missing input counts too, so the picture is made again once it appears.
        key = Fnv1a(input.lexically_relative(resourceRoot).generic_string(), key);
        key = Fnv1a(ReadText(input).value_or("(missing)"), key);
    }
    return key;
}

std::filesystem::path PictureLibrary::CachePathOf(const std::string& name) const {
    return cacheFolder / (name + ".picture");
}

// Silences only repeated log lines. Load does not consult this map, so a name refused for want of
// a renderer can still be made after SetRenderer.
void PictureLibrary::Refuse(const std::string& name, const std::string& why) {
    if (refused[name]) return;
    refused[name] = true;
    LogWarning("Picture \"" + name + "\" " + why);
}

std::shared_ptr<const Picture> PictureLibrary::Load(const std::string& name) {
    // Comes before the loaded map, so a runtime picture takes precedence over a recipe of the same
    // name. It is not copied into that map, so each call asks again.
    if (std::shared_ptr<const Picture> runtime = RuntimePictures::Find(name)) return runtime;
    // The key is not checked again here: an input edited during the run has no effect on a picture
    // already in memory.
    if (const auto found = loaded.find(name); found != loaded.end()) return found->second;
    const PictureRecipe* recipe = Recipe(name);
    if (!recipe) {
        Refuse(name, "has no usable recipe in " + recipeFolder.string());
        return nullptr;
    }
    // Computed before drawing and used for both the read and the write. If an input changes in
    // between, the file carries the older key and reads as Stale next time.
    const std::uint64_t key = KeyOf(*recipe);
    const std::filesystem::path path = CachePathOf(name);
    PictureFileState state = PictureFileState::Missing;
    if (std::optional<Picture> picture = ReadPictureCacheFile(path, key, &state)) {
        ++cached;
        auto shared = std::make_shared<const Picture>(std::move(*picture));
        loaded[name] = shared;
        return shared;
    }
    // Missing and Stale are ordinary reasons to make a picture, so only damage is logged.
    if (state == PictureFileState::Damaged)
        LogWarning("Picture cache " + path.string() + " is damaged; making it again");
    const auto began = std::chrono::steady_clock::now();
    std::optional<Picture> picture;
    if (recipe->kind == PictureKind::Vector) {
        picture = PaintVectorPicture(*recipe);
    } else if (!sceneRenderer) {
        Refuse(name,
               std::string("is a ") + KindName(recipe->kind) + " picture and no renderer draws scenes here");
        return nullptr;
    } else {
        std::string why;
        picture = sceneRenderer->Render(*recipe, &why);
        // A renderer may also hand back a picture whose size and pixel count disagree, which is
        // treated like a failed drawing.
        if (!picture || !picture->isValid()) {
            errors.push_back(recipe->file + ": /pictures/" + name + ": " + why);
            Refuse(name, "cannot be drawn: " + why);
            return nullptr;
        }
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    std::ostringstream line;
    line.precision(1);
    line << std::fixed << "Picture \"" << name << "\" made (" << picture->width << "x" << picture->height
         << ") in " << milliseconds << " ms";
    Log(line.str());
    ++made;
    // One failed write turns caching off for the rest of this library's life, so the warning
    // appears once.
    if (isCacheWritable && !WritePictureCacheFile(path, *picture, key)) {
        // Without a cache every run makes the pictures again, which costs time but no picture.
        LogWarning("Picture cache " + cacheFolder.string() + " is not writable; pictures are made each run");
        isCacheWritable = false;
    }
    // Moved only now, because the log line and the cache write above still need the picture.
    auto shared = std::make_shared<const Picture>(std::move(*picture));
    loaded[name] = shared;
    return shared;
}

}  // namespace sf
