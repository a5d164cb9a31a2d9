// A headless audio source: its clip, volume, pitch, loop and playing state, and
// the one-shot sounds it was asked to play. A clip with a length stops by itself
// at its end unless it loops. The desktop client will mix sources from it; until
// then tests and tools read what would be heard.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace sf {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds; 0 when unknown (then it plays until stopped)

    bool IsEmpty() const { return name.empty(); }
};

// One sound played through PlayOneShot or Play, as it was heard.
struct PlayedSound {
    std::string clip;
    float volume = 1;
    float pitch = 1;
};

class AudioSource : public Component {
public:
    AudioClip clip;
    bool loop = false;
    bool mute = false;

    float volume() const { return volumeValue; }
    void SetVolume(float value);  // clamped to 0..1
    float pitch() const { return pitchValue; }
    void SetPitch(float value);  // finite, clamped to -3..3

    void Play();
    void Stop();
    bool isPlaying() const { return isPlayingValue; }
    float playingTime() const { return playingTimeValue; }
    // Plays the clip once on top of whatever plays; an empty clip is ignored.
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);

    // The last kHistoryLength sounds started, oldest first, with the volume (times
    // the listener's) and pitch they had, and how often each clip was started.
    static constexpr std::size_t kHistoryLength = 32;
    const std::vector<PlayedSound>& PlayedSounds() const { return played; }
    int PlayCount(const std::string& clipName) const;

    void Update() override;

private:
    void Record(const AudioClip& sound, float volumeScale);

    float volumeValue = 1;
    float pitchValue = 1;
    bool isPlayingValue = false;
    float playingTimeValue = 0;
    std::vector<PlayedSound> played;
    std::map<std::string, int, std::less<>> playCounts;
};

}  // namespace sf
