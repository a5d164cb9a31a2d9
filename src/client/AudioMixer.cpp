/*
 * Adds the playing voices together into the stereo buffer that the audio thread asks for. Play
 * puts a voice in the list with a start position, and each Mix moves that position on by the
 * pitch, wrapping loops and removing one-shots that have run out. One mutex guards the list and
 * the id counter, and Mix holds it for the whole mixing pass, so Play and Stop may wait for a
 * buffer to be finished.
 */
#include "client/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

// Rounds down, so an odd sample at the end is ignored.
std::size_t FrameCount(const ClipSamples& samples) { return samples.size() / 2; }

}  // namespace

int AudioMixer::Play(std::shared_ptr<const ClipSamples> samples, float volume, bool loop, float pitch) {
    // At least one whole frame is needed; with none, the start for backwards playback would be
    // computed from a count below zero.
    if (!samples || samples->size() < 2 || !(pitch != 0) || std::isnan(pitch)) return 0;
    pitch = std::clamp(pitch, -3.0f, 3.0f);
    // Backwards playback starts from the clip's last frame.
    const double start = pitch > 0 ? 0.0 : static_cast<double>(FrameCount(*samples) - 1);
    std::lock_guard lock(mutex);
    // The id is raised before use, so the first voice is 1 and 0 stays free to mean no voice.
    voices.push_back({++lastId, std::move(samples), start, std::clamp(volume, 0.0f, 1.0f), pitch, loop});
    return lastId;
}

// An id that is 0 or already gone matches nothing, so callers need not check first.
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

bool AudioMixer::IsFinished(const Voice& voice) {
    return voice.position < 0 || voice.position >= static_cast<double>(FrameCount(*voice.samples));
}

void AudioMixer::Mix(float* out, std::size_t frames) {
    // Voices are added on top of the buffer, so it has to start silent; with no voices it stays
    // that way.
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard lock(mutex);
    for (Voice& voice : voices) {
        const ClipSamples& samples = *voice.samples;
        const std::size_t length = FrameCount(samples);
        const double span = static_cast<double>(length);
        for (std::size_t frame = 0; frame < frames; ++frame) {
            // Tested before each read, so the frame indexes below stay inside the clip.
            if (IsFinished(voice)) {
                if (!voice.loop) break;
                // fmod keeps the sign of the position, so a negative one needs the span added. In
                // a clip of 100 frames, 101.5 wraps to 1.5 and -0.5 wraps to 99.5.
                voice.position = std::fmod(voice.position, span);
                if (voice.position < 0) voice.position += span;
            }
            const auto first = static_cast<std::size_t>(voice.position);
            // The fraction weighs the two neighbouring frames: position 2.25 takes 75% of frame 2
            // and 25% of frame 3.
            const float between = static_cast<float>(voice.position - static_cast<double>(first));
            // A loop blends its last frame into its first; a one-shot holds its last.
            const std::size_t next = first + 1 < length ? first + 1 : (voice.loop ? 0 : first);
            for (std::size_t channel = 0; channel < 2; ++channel) {
                const float from = samples[first * 2 + channel];
                const float to = samples[next * 2 + channel];
                out[frame * 2 + channel] += (from + (to - from) * between) * voice.volume;
            }
            voice.position += voice.pitch;
        }
    }
    // A loop that has just run past its end is kept, because the next Mix wraps its position.
    std::erase_if(voices, [](const Voice& voice) { return !voice.loop && IsFinished(voice); });
    // Many loud voices at once must not wrap around.
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace sf
