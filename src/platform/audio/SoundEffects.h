// The effects a recipe puts over one event or over the whole mix: filters with
// cutoff sweeps, distortion, bit crushing, echo and a small room reverb. Each
// works in place on interleaved samples of one or two channels.
#pragma once

#include <vector>

#include "platform/audio/SoundRecipe.h"

namespace sf {

void ApplySoundEffect(const SoundEffect& effect, std::vector<float>& samples, int channels,
                      double sampleRate);
void ApplySoundEffects(const std::vector<SoundEffect>& effects, std::vector<float>& samples, int channels,
                       double sampleRate);
// Seconds of sound the effects add after their input ends (echo and reverb tails).
double SoundEffectsTail(const std::vector<SoundEffect>& effects);
// The value a sweep from `from` has reached `time` seconds in.
double SweepValue(double from, const SoundSweep& sweep, double time);

}  // namespace sf
