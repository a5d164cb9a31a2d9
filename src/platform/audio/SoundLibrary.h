// The game's sounds by clip name: the index in the recipe folder names every
// clip and its recipe file; a clip is rendered from its recipe on first use and
// kept as a WAV file in the cache folder, which serves it again for as long as
// the recipe stays the same (a changed recipe or a damaged file renders again).
// A clip that is not indexed or whose recipe is refused is silent (logged once).
// Thread-safe, rendering outside its lock, so a warm-up thread and the game can share it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/SoundRecipe.h"
#include "platform/audio/SoundSynthesizer.h"

namespace sf {

class SoundLibrary {
public:
    SoundLibrary(std::filesystem::path recipeFolder, std::filesystem::path cacheFolder,
                 int sampleRate = 48000);

    static std::filesystem::path DefaultRecipeFolder();  // data/Audio
    static std::filesystem::path DefaultCacheFolder();   // "sounds" in the build folder

    int sampleRate() const { return rate; }
    std::vector<std::string> ClipNames() const;
    // The clip's recipe, read on first need; null when unknown or refused.
    std::shared_ptr<const SoundRecipe> Recipe(const std::string& name);
    // The clip's samples at the library's rate; null when it has no usable recipe.
    std::shared_ptr<const RenderedSound> Load(const std::string& name);

    // Every index or recipe error met so far, and how clips were served.
    std::vector<std::string> Errors() const;
    int renderedCount() const;
    int cachedCount() const;

private:
    void ReadIndex();
    std::shared_ptr<const SoundRecipe> RecipeLocked(const std::string& name);

    std::filesystem::path recipeFolder;
    std::filesystem::path cacheFolder;
    int rate;
    mutable std::mutex mutex;
    std::map<std::string, std::string> index;  // clip name to its recipe file
    std::map<std::string, std::map<std::string, std::shared_ptr<const SoundRecipe>>>
        files;  // read recipe files
    std::vector<std::string> errors;
    std::map<std::string, bool> warned;  // clips already logged as silent
    bool isCacheWritable = true;
    int rendered = 0;
    int cached = 0;
};

}  // namespace sf
