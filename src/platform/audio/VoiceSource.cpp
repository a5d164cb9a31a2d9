/*
 * Produces a voice one sample at a time: the slope of a glottal pulse plus breath noise drives
 * five resonators in series, and a first difference brightens the result. Phase, resonator memory
 * and random draws carry over between calls, so samples must be asked for in order, one call each.
 * The resonators are retuned from the recipe's vowel points every 32 calls. An unknown vowel name
 * silently sounds as "a"; IsKnownVowel lets a caller catch it beforehand.
 */
#include "platform/audio/VoiceSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace sf {
namespace {

struct Vowel {
    std::string_view name;
    std::array<double, 5> formants;  // Hz, adult male
};

// Averaged adult male formants (F1-F3 after Peterson and Barney; F4, F5 typical).
constexpr std::array<Vowel, 10> kVowels = {{
    {"a", {730, 1090, 2440, 3400, 4200}},
    {"e", {530, 1840, 2480, 3500, 4200}},
    {"i", {270, 2290, 3010, 3600, 4300}},
    {"o", {570, 840, 2410, 3300, 4100}},
    {"u", {300, 870, 2240, 3300, 4100}},
    {"ae", {660, 1720, 2410, 3400, 4200}},
    {"uh", {640, 1190, 2390, 3400, 4100}},
    {"er", {490, 1350, 1690, 3300, 4100}},
    {"oo", {440, 1020, 2240, 3300, 4100}},
    {"ih", {390, 1990, 2550, 3500, 4200}},
}};
constexpr std::array<double, 5> kBandwidths = {70, 90, 140, 200, 260};

const Vowel& FindVowel(std::string_view name) {
    for (const Vowel& vowel : kVowels) {
        if (vowel.name == name) return vowel;
    }
    return kVowels[0];
}

// Glottal flow over one period (Rosenberg): opens over 40 %, closes over 16 %.
constexpr double kOpening = 0.40;
constexpr double kClosing = 0.16;
double GlottalFlow(double phase) {
    if (phase < kOpening) return 0.5 * (1 - std::cos(std::numbers::pi * phase / kOpening));
    if (phase < kOpening + kClosing) return std::cos(std::numbers::pi * (phase - kOpening) / (2 * kClosing));
    return 0;
}
// Its slope: the sharp closure is what excites the vocal tract.
double GlottalSlope(double phase) {
    if (phase < kOpening)
        return 0.5 * std::numbers::pi / kOpening * std::sin(std::numbers::pi * phase / kOpening);
    if (phase < kOpening + kClosing) {
        // Steepest at the very end of the closure: -pi / 0.32, about -9.8, against at most 3.9
        // while opening.
        return -std::numbers::pi / (2 * kClosing) *
               std::sin(std::numbers::pi * (phase - kOpening) / (2 * kClosing));
    }
    return 0;
}

}  // namespace

bool IsKnownVowel(std::string_view vowel) {
    return std::any_of(kVowels.begin(), kVowels.end(),
                       [&](const Vowel& entry) { return entry.name == vowel; });
}

void VoiceSource::Resonator::Set(double frequency, double bandwidth, double rate) {
    // Keeps the peak below half the sample rate: at 8,000 Hz a 4,200 Hz formant is held at 3,600.
    frequency = std::min(frequency, rate * 0.45);
    const double t = 1 / rate;
    c = -std::exp(-2 * std::numbers::pi * bandwidth * t);
    b = 2 * std::exp(-std::numbers::pi * bandwidth * t) * std::cos(2 * std::numbers::pi * frequency * t);
    // Makes the gain a / (1 - b - c) exactly 1 at 0 Hz, so chaining five resonators leaves the
    // level there unchanged.
    a = 1 - b - c;
}

// Keeps a reference to `voice`, which must outlive this object and hold at least one vowel point:
// SetFormants reads the first unconditionally.
VoiceSource::VoiceSource(const SoundVoice& voice, double sampleRate, SoundRandom random)
    : voice(voice), sampleRate(sampleRate), random(random), noise(SoundRandom(random.Next())) {
    SetFormants(0);
}

void VoiceSource::SetFormants(double time) {
    const std::vector<VowelPoint>& points = voice.vowels;
    std::array<double, 5> formants = FindVowel(points.front().vowel).formants;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (time <= points[i - 1].time) break;
        const std::array<double, 5>& from = FindVowel(points[i - 1].vowel).formants;
        const std::array<double, 5>& to = FindVowel(points[i].vowel).formants;
        const double span = points[i].time - points[i - 1].time;
        // Points must be in ascending time. From "a" at 0 s to "i" at 0.2 s, time 0.05 gives share
        // 0.25 and F1 = 730 - 460 x 0.25 = 615 Hz. Past the last point the share stays 1, which
        // holds its vowel.
        const double share = span <= 0 ? 1 : std::clamp((time - points[i - 1].time) / span, 0.0, 1.0);
        for (std::size_t f = 0; f < 5; ++f) formants[f] = from[f] + (to[f] - from[f]) * share;
    }
    for (std::size_t f = 0; f < 5; ++f) {
        resonators[f].Set(formants[f] * voice.formantShift, kBandwidths[f] * voice.formantShift, sampleRate);
    }
}

double VoiceSource::Next(double time, double frequency) {
    if (--samplesToRetune <= 0) {
        SetFormants(time);
        samplesToRetune = 32;
    }
    const double pitch = frequency * (1 + periodJitter);
    // At most half a period per sample, so one call crosses no more than one period boundary.
    const double step = std::clamp(pitch / sampleRate, 0.0, 0.5);
    phase += step;
    if (phase >= 1) {
        phase -= std::floor(phase);
        ++periodCount;
        // Each period draws its own small pitch and loudness wobble; rasp halves every other pulse.
        periodJitter = voice.jitter * random.Signed();
        periodGain = 1 + 0.5 * voice.jitter * random.Signed();
        // Weakening only odd periods makes the pattern repeat every two, an octave below the
        // pitch. With rasp 1 and a draw of 0.5 the factor is 1 - 0.8 x 0.8 = 0.36.
        if (voice.rasp > 0 && periodCount % 2 == 1)
            periodGain *= 1 - 0.8 * voice.rasp * (0.6 + 0.4 * random.Uniform());
    }
    const double excitation = GlottalSlope(phase) * 0.1 * periodGain;
    const double breath = noise.White() * voice.breath * (0.35 + 0.65 * GlottalFlow(phase));
    double sample = excitation * (1 - 0.5 * voice.breath) + breath * 0.6;
    for (Resonator& resonator : resonators) sample = resonator.Step(sample);
    // The lips radiate the highs more strongly: without this lift the voice sounds muffled.
    const double lifted = sample - 0.85 * previous;
    previous = sample;
    return lifted * 4;
}

}  // namespace sf
