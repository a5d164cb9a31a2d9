// A voice as a formant synthesiser: a glottal pulse train (with pitch jitter,
// breath noise and a subharmonic rasp for growls) through five resonators set
// from a vowel table and moved from vowel to vowel over time. Platform code:
// it knows vowels, not characters; recipes choose pitch, vowels and shift.
#pragma once

#include <array>
#include <string_view>

#include "platform/audio/SoundRandom.h"
#include "platform/audio/SoundRecipe.h"

namespace sf {

// The vowels a recipe may name: a (father), e (bet), i (beet), o (bought), u (boot),
// ae (bat), uh (but), er (bird), oo (book), ih (bit).
bool IsKnownVowel(std::string_view vowel);

class VoiceSource {
public:
    VoiceSource(const SoundVoice& voice, double sampleRate, SoundRandom random);
    // One sample at `time` seconds into the event, at the pitch `frequency`.
    double Next(double time, double frequency);

private:
    struct Resonator {
        double a = 0, b = 0, c = 0, y1 = 0, y2 = 0;
        void Set(double frequency, double bandwidth, double sampleRate);
        double Step(double x) {
            const double y = a * x + b * y1 + c * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    void SetFormants(double time);

    const SoundVoice& voice;
    double sampleRate;
    SoundRandom random;
    ColouredNoise noise;
    std::array<Resonator, 5> resonators;
    double phase = 0;
    double previous = 0;
    double periodJitter = 0;
    double periodGain = 1;
    int periodCount = 0;
    int samplesToRetune = 0;
};

}  // namespace sf
