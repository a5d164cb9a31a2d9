// Any text as an animation clip set and as an animator controller (drawing its
// clips from that set). Reading must never crash; every clip read must sample to
// finite rotations, offsets and root velocities at any playing time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/animation/AnimationFiles.h"
#include "base/Log.h"

namespace {

bool IsFinite(sf::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(sf::Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void CheckSamples(const sf::AnimationClipData& clip) {
    const float times[] = {0,
                           clip.length * 0.37f,
                           clip.length,
                           clip.length * 2.61f,
                           -1.5f,
                           1e7f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    for (const float playing : times) {
        const float t = clip.ClipTime(playing);
        if (!std::isfinite(t)) std::abort();
        for (const sf::BoneTrack& track : clip.tracks)
            if (!IsFinite(clip.SampleBone(track, t))) std::abort();
        for (const sf::PositionTrack& track : clip.positionTracks)
            if (!IsFinite(clip.SampleOffset(track, t))) std::abort();
        if (!IsFinite(clip.RootVelocity(t))) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sf::LogSinkHandle quiet([](sf::LogLevel, std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto clips = sf::ReadClipSet(text, "fuzz.clips.json");
    if (clips) {
        for (const auto& [name, clip] : *clips) CheckSamples(*clip);
    }
    const sf::ClipSetLookup lookup = [&](std::string_view) -> const sf::ClipSet* {
        return clips ? &*clips : nullptr;
    };
    sf::ReadAnimatorController(text, "fuzz.controller.json", lookup);
    return 0;
}
