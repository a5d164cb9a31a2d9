// Mixes the sounds that play at one time into one stereo stream of 32-bit
// float samples: each voice is a clip's samples (stereo, the device's rate)
// with a volume and a pitch, played once or looped until stopped. A pitch
// other than 1 resamples the clip (linear between frames), so it plays
// faster and higher or slower and lower; a negative pitch plays it backwards.
// Thread-safe: the game adds and stops voices on the main thread while the
// audio device's thread pulls mixed samples.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace sf {

using ClipSamples = std::vector<float>;  // interleaved left, right

class AudioMixer {
public:
    // Pitch is clamped to -3..3, as sources keep it. Returns the voice's id (0 when
    // the clip is empty or the pitch is 0 or not a number, so nothing would be heard).
    int Play(std::shared_ptr<const ClipSamples> samples, float volume, bool loop, float pitch = 1);
    void Stop(int voice);
    bool IsPlaying(int voice) const;
    std::size_t voiceCount() const;
    // Fills `frames` stereo frames; finished one-shot voices are dropped.
    void Mix(float* out, std::size_t frames);

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const ClipSamples> samples;
        double position = 0;  // in frames, fractional between two of them
        float volume = 1;
        float pitch = 1;  // frames advanced per output frame
        bool loop = false;
    };
    static bool IsFinished(const Voice& voice);
    mutable std::mutex mutex;
    std::vector<Voice> voices;
    int lastId = 0;
};

}  // namespace sf
