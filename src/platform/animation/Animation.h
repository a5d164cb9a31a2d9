// A headless legacy clip player: named clips with a length, one playing at a
// time, each played at its own speed from its start. It advances on the frame
// and stops a clip that is not looping at its end. Its clips come from code or
// from a clip set in data (clipSet, read when it wakes: "Idle" is the default
// clip when the set has one). Playing an unknown clip is a logged error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace sf {

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool isLooping = false;
};

class Animation : public Component {
public:
    // Adds or replaces a clip; the first one added becomes the default clip.
    void AddClip(AnimationClip clip);
    bool HasClip(std::string_view name) const;
    const std::string& DefaultClip() const { return defaultClip; }
    void SetDefaultClip(std::string_view name);

    // Starts the clip from its start at `speed` (negative speeds are refused).
    bool Play(std::string_view name, float speed = 1);
    // Plays the default clip at speed 1.
    bool Play();
    void Stop();

    bool IsPlaying() const { return !playing.empty(); }
    bool IsPlaying(std::string_view name) const { return !playing.empty() && playing == name; }
    const std::string& PlayingClip() const { return playing; }
    float PlayingSpeed() const { return playingSpeed; }
    float PlayingTime() const { return playingTime; }
    // The last kHistoryLength clips started, oldest first; for tests and tools.
    static constexpr std::size_t kHistoryLength = 32;
    const std::vector<std::string>& PlayedClips() const { return history; }

    void Awake() override;
    void Update() override;

    // A clip set's resource path (see AnimationFiles.h) whose clips this plays.
    std::string clipSet;

private:
    const AnimationClip* Find(std::string_view name) const;

    std::vector<AnimationClip> clips;
    std::string defaultClip;
    std::string playing;
    float playingSpeed = 1;
    float playingTime = 0;
    std::vector<std::string> history;
};

}  // namespace sf
