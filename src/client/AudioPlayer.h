// Plays the scene's audio sources through SDL2 audio: every sound a source
// starts (Play or PlayOneShot, found through its play counts) becomes a voice
// of the mixer at the volume it was heard with; a looping source's voice runs
// until the source stops or goes away. Clips are WAV files named after the
// clip under data/Audio ("Audio/<clip>.wav"); a clip without a file, or a
// machine without an audio device, is silent (logged once), never an error.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "client/AudioMixer.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class AudioSource;
class Component;
class Engine;

class AudioPlayer {
public:
    explicit AudioPlayer(std::filesystem::path clipFolder);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool hasDevice() const { return device != 0; }
    // Starts what the sources began since the last call and stops finished loops.
    void Update(const Engine& engine);

private:
    struct SourceState {
        ObjectRef<Component> source;
        std::map<std::string, int> seenCounts;
        int loopVoice = 0;
    };
    std::shared_ptr<const ClipSamples> Clip(const std::string& name);

    std::filesystem::path clipFolder;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    AudioMixer mixer;
    std::map<const void*, SourceState> sources;
    std::map<std::string, std::shared_ptr<const ClipSamples>> clips;
};

}  // namespace sf
