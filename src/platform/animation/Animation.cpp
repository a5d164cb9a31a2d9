/*
 * Tracks which named clip is playing and how far it has got, without posing anything. Play records
 * the name, speed and a zero time, and Update moves the time on until the clip wraps or stops. An
 * empty playing name means nothing plays, which is why AddClip refuses unnamed clips.
 */
#include "platform/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationLibrary.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {

// The pointer leads into the clips vector, so it must not be kept across AddClip, which may move
// the elements.
const AnimationClip* Animation::Find(std::string_view name) const {
    const auto found =
        std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == name; });
    return found == clips.end() ? nullptr : &*found;
}

void Animation::AddClip(AnimationClip clip) {
    if (clip.name.empty() || !std::isfinite(clip.length) || clip.length < 0) {
        LogError("Animation::AddClip: a clip needs a name and a finite length of 0 or more");
        return;
    }
    if (defaultClip.empty()) defaultClip = clip.name;
    const auto found =
        std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == clip.name; });
    if (found != clips.end()) {
        *found = std::move(clip);
    } else {
        clips.push_back(std::move(clip));
    }
}

bool Animation::HasClip(std::string_view name) const { return Find(name) != nullptr; }

void Animation::SetDefaultClip(std::string_view name) {
    if (!Find(name)) {
        LogError("Animation::SetDefaultClip: no clip \"" + std::string(name) + "\"");
        return;
    }
    defaultClip = std::string(name);
}

// A refused call leaves the current clip running. Playing the clip already running restarts it.
bool Animation::Play(std::string_view name, float speed) {
    if (!Find(name)) {
        LogError("Animation::Play: no clip \"" + std::string(name) + "\"");
        return false;
    }
    if (!std::isfinite(speed) || speed < 0) {
        LogError("Animation::Play: speed must be finite and not negative");
        return false;
    }
    playing = std::string(name);
    playingSpeed = speed;
    playingTime = 0;
    // At 32 entries the oldest is dropped first, so the history never grows past its limit.
    if (history.size() == kHistoryLength) history.erase(history.begin());
    history.push_back(playing);
    return true;
}

bool Animation::Play() {
    if (defaultClip.empty()) {
        LogError("Animation::Play: no default clip");
        return false;
    }
    return Play(defaultClip, 1);
}

void Animation::Stop() {
    playing.clear();
    playingTime = 0;
}

void Animation::Awake() {
    if (clipSet.empty()) return;
    const ClipSet* set = AnimationLibrary::Shared().ClipSetAt(engine().resources(), clipSet);
    if (!set) return;
    // A clip from the set replaces one of the same name added earlier from code, and an "Idle" in
    // the set overrides a default chosen before waking.
    for (const auto& [name, clip] : *set) AddClip({name, clip->length, clip->isLooping});
    if (set->contains("Idle")) defaultClip = "Idle";
}

void Animation::Update() {
    if (playing.empty()) return;
    // Never null: Play accepts only known names, and clips are replaced but never removed.
    const AnimationClip* clip = Find(playing);
    playingTime += engine().time().deltaTime * playingSpeed;
    if (clip->isLooping) {
        // Keeps the overshoot: with a length of 2, a time of 2.5 becomes 0.5. A looping clip of
        // zero length skips this, as fmod by zero gives NaN, and plays until stopped.
        if (clip->length > 0) playingTime = std::fmod(playingTime, clip->length);
    } else if (playingTime >= clip->length) {
        // A clip of zero length that does not loop ends at its first Update.
        Stop();
    }
}

}  // namespace sf
