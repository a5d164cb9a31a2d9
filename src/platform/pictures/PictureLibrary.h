// The game's pictures by sprite name: the index in the recipe folder names the
// recipe files; a picture is made from its recipe on first use (vector pictures
// painted here, scene pictures by the registered PictureRenderer) and kept in the
// cache folder, which serves it again while its key holds: a hash of the recipe
// and of every content file it reads (the map or template and the templates and
// families they instance). A changed recipe or input, or a damaged file, makes it
// again. A name with no usable recipe gives nothing (logged once). Used from
// one thread, the one that draws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pictures/Picture.h"
#include "platform/pictures/PictureRecipe.h"

namespace sf {

// Draws the scene kinds (minimap, view, icon); the client registers its GPU one.
class PictureRenderer {
public:
    virtual ~PictureRenderer() = default;
    // Nothing, with the reason in *why, when the scene cannot be drawn.
    virtual std::optional<Picture> Render(const PictureRecipe& recipe, std::string* why) = 0;
};

class PictureLibrary {
public:
    // resourceRoot is where recipes' resource paths ("Maps/Map_04") are found.
    PictureLibrary(std::filesystem::path recipeFolder, std::filesystem::path resourceRoot,
                   std::filesystem::path cacheFolder);

    static std::filesystem::path DefaultRecipeFolder();  // data/Pictures
    static std::filesystem::path DefaultResourceRoot();  // data
    static std::filesystem::path DefaultCacheFolder();   // "pictures" in the build folder

    // Without a renderer only vector pictures can be made.
    void SetRenderer(PictureRenderer* renderer) { sceneRenderer = renderer; }

    std::vector<std::string> Names() const;
    const PictureRecipe* Recipe(const std::string& name) const;
    // The picture, from the cache or made now; null when it has no usable recipe or cannot be drawn.
    std::shared_ptr<const Picture> Load(const std::string& name);
    // The key the cache holds it under: the recipe's and its input files'.
    std::uint64_t KeyOf(const PictureRecipe& recipe) const;
    std::filesystem::path CachePathOf(const std::string& name) const;

    // Every index, recipe or drawing error met so far, and how pictures were served.
    const std::vector<std::string>& Errors() const { return errors; }
    int madeCount() const { return made; }
    int cachedCount() const { return cached; }

private:
    void ReadRecipes();
    // The content files a scene picture reads: the scene's file and, transitively,
    // the files of the templates and families it instances.
    std::vector<std::filesystem::path> InputsOf(const PictureRecipe& recipe) const;
    void Refuse(const std::string& name, const std::string& why);

    std::filesystem::path recipeFolder;
    std::filesystem::path resourceRoot;
    std::filesystem::path cacheFolder;
    PictureRenderer* sceneRenderer = nullptr;
    std::map<std::string, PictureRecipe> recipes;
    std::map<std::string, std::shared_ptr<const Picture>> loaded;
    std::map<std::string, bool> refused;  // names already logged as unusable
    std::vector<std::string> errors;
    bool isCacheWritable = true;
    int made = 0;
    int cached = 0;
};

}  // namespace sf
