// The animation files of the data folder, read once and shared: clip sets and
// controllers by resource path ("Animation/Humanoid" is
// Animation/Humanoid.clips.json or .controller.json under the resource root; see
// AnimationFiles.h for the formats). A path that is refused, missing or broken
// is logged once and answers nothing. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/animation/AnimationFiles.h"

namespace sf {

class TextResources;

class AnimationLibrary {
public:
    // The process's library; its entries are keyed by resource root and path.
    static AnimationLibrary& Shared();

    const ClipSet* ClipSetAt(const TextResources& resources, std::string_view path);
    std::shared_ptr<const AnimatorControllerData> ControllerAt(const TextResources& resources, std::string_view path);
    // Forgets what was read (tests that rewrite files).
    void Clear();

private:
    using Key = std::pair<std::filesystem::path, std::string>;
    std::map<Key, std::optional<ClipSet>> clipSets;
    std::map<Key, std::shared_ptr<const AnimatorControllerData>> controllers;
};

}  // namespace sf
