// Renders a sound recipe into float samples: every layer's events (one, its
// repeats, or its notes) are synthesised, shaped by their envelope and effects
// and mixed (panned in stereo); then the mix's effects, the loop wrap, peak
// scaling and gain. The same recipe and rate give the same samples every time.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/audio/SoundRecipe.h"

namespace sf {

struct RenderedSound {
    int sampleRate = 48000;
    int channels = 1;
    std::vector<float> samples;      // interleaved, length = seconds x rate x channels
    std::size_t clippedSamples = 0;  // samples that were beyond full scale and were cut to it

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// sampleRate from 8,000 to 192,000 Hz (44,100 or 48,000 for the game).
RenderedSound RenderSound(const SoundRecipe& recipe, int sampleRate);

}  // namespace sf
