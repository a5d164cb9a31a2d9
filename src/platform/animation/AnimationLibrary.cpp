/*
 * Loads clip sets and animator controllers from disk on first request and answers later requests
 * from memory, keyed by resource root and path. Failures are remembered too, so a broken file is
 * read and reported once until Clear(). Loading a controller pulls in the clip sets it names
 * through the same cache.
 */
#include "platform/animation/AnimationLibrary.h"

#include <fstream>
#include <sstream>

#include "base/Log.h"
#include "platform/engine/TextResources.h"

namespace sf {
namespace {

// The file of a resource path with the given ending ("Animation/Humanoid" and
// ".clips.json"), under the same checks as every text resource.
std::optional<std::filesystem::path> FileWithEnding(const TextResources& resources, std::string_view path,
                                                    std::string_view ending) {
    auto file = resources.FileFor(path);
    if (!file) return std::nullopt;
    std::string name = file->string();
    name.resize(name.size() - 4);  // FileFor's ".txt"
    return std::filesystem::path(name + std::string(ending));
}

// Binary mode keeps the bytes as they are on disk. An empty file gives empty text, not nothing, so
// it is reported as invalid JSON rather than as not found.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace

AnimationLibrary& AnimationLibrary::Shared() {
    static AnimationLibrary library;
    return library;
}

// The pointer leads into the cache, so it must not be used after Clear().
const ClipSet* AnimationLibrary::ClipSetAt(const TextResources& resources, std::string_view path) {
    Key key{resources.root(), std::string(path)};
    auto found = clipSets.find(key);
    if (found == clipSets.end()) {
        std::optional<ClipSet> set;
        const auto file = FileWithEnding(resources, path, ".clips.json");
        if (!file) {
            LogError("Clip set path refused: \"" + std::string(path) + "\"");
        } else if (const auto text = ReadFile(*file)) {
            set = ReadClipSet(*text, file->string());
        } else {
            LogError("Clip set not found: \"" + std::string(path) + "\" (" + file->string() + ")");
        }
        // A failed load is stored as an empty optional, which later calls turn into null without
        // touching the disk.
        found = clipSets.emplace(std::move(key), std::move(set)).first;
    }
    return found->second ? &*found->second : nullptr;
}

std::shared_ptr<const AnimatorControllerData> AnimationLibrary::ControllerAt(const TextResources& resources,
                                                                             std::string_view path) {
    Key key{resources.root(), std::string(path)};
    if (const auto found = controllers.find(key); found != controllers.end()) return found->second;
    std::shared_ptr<const AnimatorControllerData> controller;
    const auto file = FileWithEnding(resources, path, ".controller.json");
    if (!file) {
        LogError("Animator controller path refused: \"" + std::string(path) + "\"");
    } else if (const auto text = ReadFile(*file)) {
        // Captures by reference, which holds because the lookup is used only during the call
        // below.
        const ClipSetLookup lookup = [&](std::string_view setPath) { return ClipSetAt(resources, setPath); };
        if (auto data = ReadAnimatorController(*text, file->string(), lookup)) {
            controller = std::make_shared<const AnimatorControllerData>(std::move(*data));
        }
    } else {
        LogError("Animator controller not found: \"" + std::string(path) + "\" (" + file->string() + ")");
    }
    // Stored even when null, so a failure is not retried.
    controllers.emplace(std::move(key), controller);
    return controller;
}

// Controllers already handed out live on through their shared pointers, along with their clips;
// the next request reads the files again.
void AnimationLibrary::Clear() {
    clipSets.clear();
    controllers.clear();
}

}  // namespace sf
