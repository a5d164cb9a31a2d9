/*
 * Keeps one process-wide master volume, which starts at 1, and limits what is written to it.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

namespace sf {

float& AudioListener::Volume() {
    static float volume = 1;
    return volume;
}

void AudioListener::SetVolume(float value) {
    if (std::isnan(value)) return;
    Volume() = std::clamp(value, 0.0f, 1.0f);
}

}  // namespace sf
