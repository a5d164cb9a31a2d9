// Plays the scene's audio sources through SDL2 audio: every sound a source
// starts (Play or PlayOneShot, found through its play counts) becomes a voice
// of the mixer at the volume it was heard with; a looping source's voice runs
// until the source stops or goes away. Clips come by name from the sound
// library: rendered from their recipes under data/Audio on first use and cached
// as WAV files in the build folder (a background thread prepares every clip when
// the player opens); a clip without a usable recipe, or a machine without an
// audio device, is silent (logged once), never an error.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

#include "client/AudioMixer.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class AudioSource;
class Component;
class Engine;

class AudioPlayer {
public:
    explicit AudioPlayer(std::filesystem::path recipeFolder = SoundLibrary::DefaultRecipeFolder(),
                         std::filesystem::path cacheFolder = SoundLibrary::DefaultCacheFolder());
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
    void PrepareClips(const std::stop_token& stop);

    std::filesystem::path recipeFolder;
    std::filesystem::path cacheFolder;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    std::unique_ptr<SoundLibrary> library;  // made once the device's rate is known
    AudioMixer mixer;
    std::map<const void*, SourceState> sources;
    std::map<std::string, std::shared_ptr<const ClipSamples>> clips;
    std::jthread warmUp;  // last: stopped and joined before the library goes
};

}  // namespace sf
