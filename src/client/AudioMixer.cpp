#include "client/AudioMixer.h"

#include <algorithm>

namespace sf {

int AudioMixer::Play(std::shared_ptr<const ClipSamples> samples, float volume, bool loop) {
    if (!samples || samples->size() < 2) return 0;
    std::lock_guard lock(mutex);
    voices.push_back({++lastId, std::move(samples), 0, std::clamp(volume, 0.0f, 1.0f), loop});
    return lastId;
}

void AudioMixer::Stop(int voice) {
    std::lock_guard lock(mutex);
    std::erase_if(voices, [voice](const Voice& entry) { return entry.id == voice; });
}

bool AudioMixer::IsPlaying(int voice) const {
    std::lock_guard lock(mutex);
    return std::any_of(voices.begin(), voices.end(),
                       [voice](const Voice& entry) { return entry.id == voice; });
}

std::size_t AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex);
    return voices.size();
}

void AudioMixer::Mix(float* out, std::size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard lock(mutex);
    for (Voice& voice : voices) {
        const ClipSamples& samples = *voice.samples;
        const std::size_t length = samples.size() & ~std::size_t{1};
        for (std::size_t i = 0; i < frames * 2; ++i) {
            if (voice.position >= length) {
                if (!voice.loop) break;
                voice.position = 0;
            }
            out[i] += samples[voice.position++] * voice.volume;
        }
    }
    std::erase_if(voices, [](const Voice& voice) {
        return !voice.loop && voice.position >= (voice.samples->size() & ~std::size_t{1});
    });
    // Many loud voices at once must not wrap around.
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace sf
