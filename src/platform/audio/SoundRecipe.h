// A sound described as layered synthesis, as read from a recipe file (the format
// is described in SoundRecipeReader.cpp): what each layer plays, when, and the
// effects over each event and over the whole mix. Plain values; the reader
// guarantees every number is finite and inside its documented range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sf {

enum class SoundWave { Sine, Square, Saw, Triangle, Noise, Voice };
enum class NoiseColour { White, Pink, Brown };
enum class SoundCurve { Exponential, Linear };

struct SoundSweep {
    bool isSet = false;
    double to = 0;    // the frequency (Hz) reached
    double time = 0;  // seconds from the event start
    SoundCurve curve = SoundCurve::Exponential;
};

struct SoundEnvelope {
    double attack = 0.002;
    double hold = 0;
    double decay = 0;  // to the sustain level: exponential curves fall 60 dB over it
    double sustain = 1;
    double release = 0.01;
    SoundCurve curve = SoundCurve::Exponential;
};

enum class SoundEffectType { LowPass, HighPass, BandPass, Distortion, Crush, Echo, Reverb };

struct SoundEffect {
    SoundEffectType type = SoundEffectType::LowPass;
    // filters
    double cutoff = 1000;
    SoundSweep sweep;  // of the cutoff
    double q = 0.707;
    // distortion
    double drive = 2;
    // crush
    int bits = 16;
    double rate = 0;  // held sample rate; 0 keeps the render rate
    // echo and reverb
    double delay = 0.25;
    double feedback = 0.3;
    double room = 0.5;
    double damp = 0.5;
    double mix = 1;  // wet share (distortion, echo, reverb)
};

struct VowelPoint {
    std::string vowel;  // a key of the vowel table in VoiceSource.h
    double time = 0;    // seconds from the event start
};

struct SoundVoice {
    std::vector<VowelPoint> vowels;  // at least one
    double formantShift = 1;         // scales every formant (shorter vocal tract above 1)
    double breath = 0.05;            // aspiration noise share
    double jitter = 0.01;            // random pitch wobble, as a share of the pitch
    double rasp = 0;                 // subharmonic roughness, 0..1 (growls)
};

struct SoundRepeat {
    int count = 1;
    double interval = 0.1;
    double jitter = 0;       // seconds, either way
    double gainStep = 1;     // each repeat's gain times this
    double gainJitter = 0;   // share, either way
    double pitchJitter = 0;  // semitones, either way
};

// One note or hit of a sequence: its start and held length in seconds, and its
// frequencies (several for a chord; none for a hit at the layer's own frequency).
struct SoundNote {
    double start = 0;
    double length = 0;
    double gain = 1;
    std::vector<double> frequencies;
};

struct SoundLayer {
    SoundWave wave = SoundWave::Sine;
    NoiseColour noise = NoiseColour::White;
    double start = 0;
    double length = -1;  // held seconds before the release; below 0: to the clip's end
    double frequency = 440;
    SoundSweep sweep;
    double vibratoRate = 0;
    double vibratoDepth = 0;  // semitones
    double duty = 0.5;
    double fmRatio = 0;  // 0: no frequency modulation
    double fmIndex = 0;
    double fmIndexTo = -1;  // below 0: constant index
    double fmTime = 0;
    int unisonVoices = 1;
    double unisonDetune = 0;  // cents between the outermost voices
    SoundEnvelope envelope;
    double gain = 1;
    double pan = 0;
    SoundVoice voice;
    SoundRepeat repeat;
    bool hasNotes = false;
    std::vector<SoundNote> notes;      // from "notes": replaces start/length/repeat
    std::vector<SoundEffect> effects;  // over each event
};

struct SoundRecipe {
    std::string name;
    double seconds = 1;
    int channels = 1;
    std::uint64_t seed = 1;
    double gain = 1;
    double peak = 0;  // above 0: the mix is scaled so its peak is this
    bool loop = false;
    std::vector<SoundLayer> layers;
    std::vector<SoundEffect> effects;  // over the mix
    std::uint64_t key = 0;             // hash of the recipe as written, with its presets resolved
};

}  // namespace sf
