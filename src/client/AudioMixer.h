// Mixes the sounds that play at one time into one stereo stream of 32-bit
// float samples: each voice is a clip's samples (stereo, the device's rate)
// with a volume, played once or looped until stopped. Thread-safe: the game
// adds and stops voices on the main thread while the audio device's thread
// pulls mixed samples.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace sf {

using ClipSamples = std::vector<float>;  // interleaved left, right

class AudioMixer {
public:
    // Returns the voice's id (0 when the clip is empty).
    int Play(std::shared_ptr<const ClipSamples> samples, float volume, bool loop);
    void Stop(int voice);
    bool IsPlaying(int voice) const;
    std::size_t voiceCount() const;
    // Fills `frames` stereo frames; finished one-shot voices are dropped.
    void Mix(float* out, std::size_t frames);

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const ClipSamples> samples;
        std::size_t position = 0;  // next sample index
        float volume = 1;
        bool loop = false;
    };
    mutable std::mutex mutex;
    std::vector<Voice> voices;
    int lastId = 0;
};

}  // namespace sf
