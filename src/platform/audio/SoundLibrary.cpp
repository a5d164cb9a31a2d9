// The index, data/Audio/index.json:
//   { "format": 1,
//     "clips": { CLIP_NAME: { "file": "weapons.json", "use": "what plays it" }, ... } }
// ("use" is for the reader of the index: which game sound the clip is).
// Clip names are plain file names (letters, digits, "_", "-", "."; not starting with ".")
// since the cache stores "<cache>/<CLIP_NAME>.wav". "file" is a recipe file in the same
// folder (format in SoundRecipeReader.cpp) holding the clip under the same name.
#include "platform/audio/SoundLibrary.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/audio/SoundRecipeReader.h"
#include "platform/audio/WaveFile.h"
#include "base/Log.h"

namespace sf {
namespace {

// Checks clip and recipe file names alike before they are joined to a folder path: with no slash,
// backslash or colon and no leading dot, a name such as "../x" cannot lead out of the folder. The
// ranges are plain ASCII, so an accented letter is refused.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (const char letter : name) {
        const bool isPlain = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                             (letter >= '0' && letter <= '9') || letter == '_' || letter == '-' ||
                             letter == '.';
        if (!isPlain) return false;
    }
    return true;
}

// Null means the file could not be opened; an empty file gives an empty text instead. Binary mode
// keeps the bytes as they are on disk.
std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Reads the index without the lock, since no other thread can use this object yet. The index does
// not change afterwards.
SoundLibrary::SoundLibrary(std::filesystem::path recipeFolderIn, std::filesystem::path cacheFolderIn,
                           int sampleRate)
    : recipeFolder(std::move(recipeFolderIn)), cacheFolder(std::move(cacheFolderIn)), rate(sampleRate) {
    ReadIndex();
}

std::filesystem::path SoundLibrary::DefaultRecipeFolder() {
    return std::filesystem::path(SQUADFALL_DATA_DIR) / "Audio";
}

std::filesystem::path SoundLibrary::DefaultCacheFolder() { return SQUADFALL_SOUND_CACHE_DIR; }

// An unreadable file, or one without an object of clips, leaves the index empty; a bad entry is
// dropped alone and the others are still read.
void SoundLibrary::ReadIndex() {
    const std::filesystem::path path = recipeFolder / "index.json";
    // Records and logs only; the code that calls it still has to return or continue.
    const auto refuse = [&](const std::string& message) {
        errors.push_back(path.string() + ": " + message);
        LogError("Sound index " + path.string() + ": " + message);
    };
    const std::optional<std::string> text = ReadText(path);
    if (!text) {
        refuse("cannot be read; every clip is silent");
        return;
    }
    // The flags ask for no exceptions, so broken text comes back as a discarded value, and for
    // comments to be skipped.
    const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false, true);
    if (root.is_discarded() || !root.is_object()) {
        refuse("is not a JSON object; every clip is silent");
        return;
    }
    if (root.value("format", 0) != 1) refuse("/format: must be 1");
    const auto clips = root.find("clips");
    if (clips == root.end() || !clips->is_object()) {
        refuse("/clips: must be an object of clips; every clip is silent");
        return;
    }
    for (const auto& [name, entry] : clips->items()) {
        const std::string at = "/clips/" + name;
        if (!IsPlainName(name)) {
            refuse(at + ": a clip name is letters, digits, \"_\", \"-\" and \".\"");
            continue;
        }
        // The order of the tests matters: the entry has to be known as an object with this key
        // before [] reads it, because [] on a const object does not allow a missing key.
        if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string() ||
            !IsPlainName(entry["file"].get<std::string>())) {
            refuse(at + "/file: must name a recipe file in " + recipeFolder.string());
            continue;
        }
        bool hasUnknownKey = false;
        for (const auto& [key, value] : entry.items()) {
            if (key != "file" && key != "use") {
                refuse(at + "/" + key + ": unknown key");
                hasUnknownKey = true;
            }
        }
        if (!hasUnknownKey) index[name] = entry["file"].get<std::string>();
    }
}

std::vector<std::string> SoundLibrary::ClipNames() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> names;
    for (const auto& [name, entry] : index) names.push_back(name);
    return names;
}

// Returns a copy, so the caller can read it after the lock is gone while other threads add errors.
std::vector<std::string> SoundLibrary::Errors() const {
    std::lock_guard lock(mutex);
    return errors;
}

int SoundLibrary::renderedCount() const {
    std::lock_guard lock(mutex);
    return rendered;
}

int SoundLibrary::cachedCount() const {
    std::lock_guard lock(mutex);
    return cached;
}

std::shared_ptr<const SoundRecipe> SoundLibrary::Recipe(const std::string& name) {
    std::lock_guard lock(mutex);
    return RecipeLocked(name);
}

// The caller must hold the mutex, which is not recursive; that is why Load calls this and not
// Recipe. Recipe files are read here under the lock, so two threads never read the same one twice.
std::shared_ptr<const SoundRecipe> SoundLibrary::RecipeLocked(const std::string& name) {
    const auto entry = index.find(name);
    if (entry == index.end()) {
        // The lookup adds false for a new name, so the first request warns and later ones are
        // quiet.
        if (!warned[name])
            LogWarning("Sound: no recipe for clip \"" + name + "\" in the index; it stays silent");
        warned[name] = true;
        return nullptr;
    }
    auto file = files.find(entry->second);
    if (file == files.end()) {
        const std::filesystem::path path = recipeFolder / entry->second;
        std::map<std::string, std::shared_ptr<const SoundRecipe>> recipes;
        if (const std::optional<std::string> text = ReadText(path)) {
            SoundRecipeFile read = ReadSoundRecipes(*text, path.string());
            errors.insert(errors.end(), read.errors.begin(), read.errors.end());
            for (SoundRecipe& recipe : read.clips) {
                // Copied first, because the move below takes the recipe's name along with the
                // rest.
                const std::string clipName = recipe.name;
                recipes[clipName] = std::make_shared<SoundRecipe>(std::move(recipe));
            }
        } else {
            errors.push_back(path.string() + ": cannot be read");
            LogError("Sound recipe " + path.string() + " cannot be read");
        }
        // An unreadable file is stored too, as an empty map, so it is neither opened nor reported
        // again while this library lives.
        file = files.emplace(entry->second, std::move(recipes)).first;
    }
    const auto recipe = file->second.find(name);
    if (recipe == file->second.end()) {
        if (!warned[name]) {
            LogWarning("Sound: clip \"" + name + "\" has no usable recipe in " + entry->second +
                       "; it stays silent");
        }
        warned[name] = true;
        return nullptr;
    }
    return recipe->second;
}

std::shared_ptr<const RenderedSound> SoundLibrary::Load(const std::string& name) {
    std::shared_ptr<const SoundRecipe> recipe;
    bool isWritable = false;
    {
        // Takes what is needed from the shared state in one go; the shared pointer keeps the
        // recipe alive after unlocking.
        std::lock_guard lock(mutex);
        recipe = RecipeLocked(name);
        isWritable = isCacheWritable;
    }
    if (!recipe) return nullptr;
    // Reading, rendering and writing run outside the lock, so a long render on one
    // thread never holds up a short clip wanted on another.
    const std::filesystem::path path = cacheFolder / (name + ".wav");
    WaveFileState state = WaveFileState::Missing;
    // The library keeps no samples in memory, so each call reads the file again or renders; a
    // caller that plays a clip often should hold on to the pointer.
    if (std::optional<RenderedSound> sound = ReadWaveFile(path, recipe->key, rate, &state)) {
        std::lock_guard lock(mutex);
        ++cached;
        return std::make_shared<RenderedSound>(std::move(*sound));
    }
    if (state == WaveFileState::Damaged)
        LogWarning("Sound cache " + path.string() + " is damaged; rendering it again");
    const auto began = std::chrono::steady_clock::now();
    auto sound = std::make_shared<RenderedSound>(RenderSound(*recipe, rate));
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    std::ostringstream line;
    line.precision(1);
    line << std::fixed << "Sound \"" << name << "\" rendered (" << recipe->seconds << " s) in "
         << milliseconds << " ms";
    Log(line.str());
    // The count comes from the render, so a clip served from the cache does not repeat this
    // warning.
    if (sound->clippedSamples > 0) {
        LogWarning("Sound \"" + name + "\": " + std::to_string(sound->clippedSamples) +
                   " samples beyond full scale were cut; lower its gain or set a peak");
    }
    bool isWritten = false;
    if (isWritable) {
        std::error_code error;
        // This form reports failure through the error code instead of throwing, and a folder that
        // already exists is no error. On failure the && skips the write.
        std::filesystem::create_directories(cacheFolder, error);
        isWritten = !error && WriteWaveFile(path, *sound, recipe->key);
    }
    std::lock_guard lock(mutex);
    ++rendered;
    // isWritable is the value from before the render; the flag itself is checked again because
    // another thread may have failed and warned meanwhile. Once it is cleared, later calls skip
    // the write but still try to read.
    if (isWritable && !isWritten && isCacheWritable) {
        // Without a cache every run renders again, which costs time but no sound.
        LogWarning("Sound cache " + cacheFolder.string() + " is not writable; clips are rendered each run");
        isCacheWritable = false;
    }
    return sound;
}

}  // namespace sf
