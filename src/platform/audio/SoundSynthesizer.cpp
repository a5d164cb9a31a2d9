/*
 * Turns a recipe into interleaved float samples in three passes. Each layer is expanded into timed
 * events, each event is rendered alone as mono with its own envelope and effects, and the results
 * are panned and summed into one mix. The recipe's effects then run over the whole mix, after
 * which a loop has its tail folded back onto its start and other clips get a short fade-out. Gain,
 * peak scaling and clipping come last, so they see the finished sound. The random streams are
 * keyed by the recipe's seed and by layer and event position, so reordering layers changes their
 * jitter.
 */
#include "platform/audio/SoundSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/audio/SoundEffects.h"
#include "platform/audio/SoundRandom.h"
#include "platform/audio/VoiceSource.h"

namespace sf {
namespace {

// One sounding of a layer: a single play, a repeat or a note.
struct Event {
    // Seconds from the start of the clip.
    double start = 0;
    // Seconds until the release begins; the release time comes on top of this.
    double held = 0;
    double gain = 1;
    std::vector<double> frequencies;  // one per voice of a chord
};

// Level at a time in seconds since the event began. The release starts from whatever level was
// reached when the hold ended: with a linear attack of 0.1 s and held at 0.05 s, it falls from
// 0.5, not from 1, so there is no jump. Stages of zero length are passed over before their
// division.
double EnvelopeLevel(const SoundEnvelope& envelope, double time, double held) {
    const auto heldLevel = [&](double t) {
        if (t < envelope.attack) return t / envelope.attack;
        t -= envelope.attack;
        if (t < envelope.hold) return 1.0;
        t -= envelope.hold;
        if (envelope.decay <= 0) return envelope.sustain;
        const double share = std::min(t / envelope.decay, 1.0);
        if (envelope.curve == SoundCurve::Linear) return 1 + (envelope.sustain - 1) * share;
        // The power alone would stop at 0.001. Subtracting 0.001 * share makes the curve run from
        // exactly 1 at share 0 to exactly 0 at share 1.
        return envelope.sustain + (1 - envelope.sustain) * (std::pow(0.001, share) - 0.001 * share);
    };
    if (time < held) return heldLevel(time);
    const double from = heldLevel(held);
    if (envelope.release <= 0) return 0;
    const double share = (time - held) / envelope.release;
    if (share >= 1) return 0;
    if (envelope.curve == SoundCurve::Linear) return from * (1 - share);
    return from * (std::pow(0.001, share) - 0.001 * share);
}

// Correction that rounds off an upward jump at phase 0 over one sample on each side. It falls to
// -1 just after the jump, rises to 1 just before it and is 0 elsewhere. Phase must lie in 0 to 1;
// a step of 0 matches neither branch, so nothing is divided by it.
double PolyBlep(double phase, double step) {
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        const double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

double Oscillate(SoundWave wave, double phase, double step, double duty, bool isSmooth) {
    switch (wave) {
        case SoundWave::Sine:
            return std::sin(2 * std::numbers::pi * phase);
        case SoundWave::Triangle:
            return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case SoundWave::Saw: {
            double value = 2 * phase - 1;
            // The saw drops at the wrap, so the correction is subtracted: at phase 0 the value is
            // -1 + 1 = 0, midway through the jump.
            if (isSmooth) value -= PolyBlep(phase, step);
            return value;
        }
        case SoundWave::Square: {
            double value = phase < duty ? 1 : -1;
            if (isSmooth) {
                value += PolyBlep(phase, step);
                // The falling edge sits at duty, so the phase is shifted to put that edge at 0;
                // adding 1 first keeps fmod's argument from going negative.
                value -= PolyBlep(std::fmod(phase + 1 - duty, 1.0), step);
            }
            return value;
        }
        default:
            return 0;
    }
}

std::vector<Event> LayerEvents(const SoundLayer& layer, const SoundRecipe& recipe, SoundRandom& random) {
    std::vector<Event> events;
    // Notes carry their own start, length and gain, and the layer's repeat settings are not used
    // with them. A note without frequencies plays at the layer's.
    if (layer.hasNotes) {
        for (const SoundNote& note : layer.notes) {
            Event event{note.start, note.length, note.gain, note.frequencies};
            if (event.frequencies.empty()) event.frequencies.push_back(layer.frequency);
            events.push_back(std::move(event));
        }
        return events;
    }
    // A negative length means the layer is held to the end of the clip.
    const double held = layer.length >= 0 ? layer.length : std::max(0.0, recipe.seconds - layer.start);
    double gain = 1;
    for (int i = 0; i < layer.repeat.count; ++i) {
        Event event;
        // Start, gain and pitch each take one draw per repeat even when their jitter is 0, so
        // changing one amount leaves the other draws as they were.
        event.start =
            std::max(0.0, layer.start + i * layer.repeat.interval + layer.repeat.jitter * random.Signed());
        event.held = held;
        event.gain = std::max(0.0, gain * (1 + layer.repeat.gainJitter * random.Signed()));
        event.frequencies.push_back(layer.frequency *
                                    std::pow(2.0, layer.repeat.pitchJitter * random.Signed() / 12));
        events.push_back(std::move(event));
        // The step compounds without the jitter: a gainStep of 0.5 gives 1, 0.5, 0.25.
        gain *= layer.repeat.gainStep;
    }
    return events;
}

// The event's sound, mono, from its start, envelope and effects applied.
std::vector<float> RenderEvent(const SoundLayer& layer, const Event& event, double rate, double longest,
                               SoundRandom random) {
    const double seconds =
        std::min(event.held + layer.envelope.release + SoundEffectsTail(layer.effects), longest);
    const std::size_t frames = static_cast<std::size_t>(std::max(0.0, seconds) * rate);
    std::vector<float> out(frames, 0.0f);
    if (frames == 0) return out;
    // Past its release the event is silent: only its effects' tails need those frames.
    const std::size_t sounding =
        std::min(frames, static_cast<std::size_t>((event.held + layer.envelope.release) * rate) + 1);
    const int unison = layer.wave == SoundWave::Noise ? 1 : layer.unisonVoices;
    // Dividing by the square root of the voice count keeps loudness roughly even, as voices out of
    // phase add in power. Three notes with four unison voices make 12 voices at about 0.29 each.
    const double voiceGain = 1 / std::sqrt(static_cast<double>(unison * event.frequencies.size()));
    const bool hasFm = layer.fmRatio > 0 && (layer.fmIndex > 0 || layer.fmIndexTo > 0);
    const double perSample = 1 / rate;
    for (const double base : event.frequencies) {
        // A sweep keeps its ratio to the layer's frequency when a note moves that.
        SoundSweep sweep = layer.sweep;
        // If the layer sweeps from 440 to 220, a note at 880 sweeps to 440.
        if (sweep.isSet) sweep.to *= base / layer.frequency;
        for (int v = 0; v < unison; ++v) {
            // Voices spread evenly around the pitch: three voices with a detune of 20 sit at -10,
            // 0 and 10 cents. A single voice skips the division by unison - 1.
            const double cents =
                unison > 1 ? layer.unisonDetune * (static_cast<double>(v) / (unison - 1) - 0.5) : 0;
            const double detune = std::pow(2.0, cents / 1200);
            double phase = unison > 1 ? random.Uniform() : 0;
            double fmPhase = 0;
            // This seed is drawn for every wave, so removing the draw for tonal layers would
            // change the random phases of later voices.
            ColouredNoise noise(SoundRandom(random.Next()));
            std::optional<VoiceSource> voice;
            if (layer.wave == SoundWave::Voice) voice.emplace(layer.voice, rate, SoundRandom(random.Next()));
            for (std::size_t i = 0; i < sounding; ++i) {
                const double time = i / rate;
                double frequency = (sweep.isSet ? SweepValue(base, sweep, time) : base) * detune;
                if (layer.vibratoDepth > 0) {
                    frequency *= std::pow(2.0, layer.vibratoDepth / 12 *
                                                   std::sin(2 * std::numbers::pi * layer.vibratoRate * time));
                }
                double sample = 0;
                if (layer.wave == SoundWave::Noise) {
                    sample = layer.noise == NoiseColour::White  ? noise.White()
                             : layer.noise == NoiseColour::Pink ? noise.Pink()
                                                                : noise.Brown();
                } else if (voice) {
                    sample = voice->Next(time, frequency);
                } else {
                    // Cycles per sample, capped at half the sample rate. Phase is accumulated from
                    // it, so sweeps and vibrato bend the pitch without a jump in the wave.
                    const double step = std::min(frequency * perSample, 0.5);
                    double at = phase;
                    if (hasFm) {
                        // A negative fmIndexTo keeps the index constant; otherwise it glides over
                        // fmTime, or jumps to the end value when fmTime is 0.
                        const double index =
                            layer.fmIndexTo < 0
                                ? layer.fmIndex
                                : layer.fmIndex +
                                      (layer.fmIndexTo - layer.fmIndex) *
                                          std::min(1.0, layer.fmTime > 0 ? time / layer.fmTime : 1.0);
                        at += index * std::sin(2 * std::numbers::pi * fmPhase) / (2 * std::numbers::pi);
                        at -= std::floor(at);
                        fmPhase += layer.fmRatio * step;
                        fmPhase -= std::floor(fmPhase);
                    }
                    // Edge smoothing is off under FM because the modulated phase no longer
                    // advances by step, which the correction relies on.
                    sample = Oscillate(layer.wave, at, step, layer.duty, !hasFm);
                    phase += step;
                    phase -= std::floor(phase);
                }
                out[i] += static_cast<float>(sample * voiceGain);
            }
        }
    }
    for (std::size_t i = 0; i < sounding; ++i) {
        out[i] *=
            static_cast<float>(EnvelopeLevel(layer.envelope, i / rate, event.held) * event.gain * layer.gain);
    }
    // Effects run after the envelope, so echoes repeat the shaped sound and can outlast its
    // release.
    ApplySoundEffects(layer.effects, out, 1, rate);
    return out;
}

}  // namespace

RenderedSound RenderSound(const SoundRecipe& recipe, int sampleRate) {
    RenderedSound sound;
    sound.sampleRate = std::clamp(sampleRate, 8000, 192000);
    sound.channels = recipe.channels;
    const double rate = sound.sampleRate;
    const int channels = recipe.channels;
    const std::size_t frames = static_cast<std::size_t>(std::llround(recipe.seconds * rate));
    // Only loops get extra frames for the tail, at most four times the clip's length.
    const double tail = recipe.loop ? std::min(SoundEffectsTail(recipe.effects), recipe.seconds * 4) : 0;
    const std::size_t mixFrames = frames + static_cast<std::size_t>(tail * rate);
    std::vector<float> mix(mixFrames * channels, 0.0f);

    for (std::size_t l = 0; l < recipe.layers.size(); ++l) {
        const SoundLayer& layer = recipe.layers[l];
        // Events use e + 1 as the last key, so 0 keeps the jitter stream apart from theirs.
        SoundRandom layerRandom = SoundRandom::For(recipe.seed, l + 1, 0);
        const std::vector<Event> events = LayerEvents(layer, recipe, layerRandom);
        // Constant-power panning.
        const double angle = (layer.pan + 1) * std::numbers::pi / 4;
        // The factor of root two makes the centre 1 on both sides; hard left gives about 1.41 and
        // 0. Mono ignores pan.
        const float left = channels == 2 ? static_cast<float>(std::cos(angle) * std::numbers::sqrt2) : 1.0f;
        const float right = static_cast<float>(std::sin(angle) * std::numbers::sqrt2);
        for (std::size_t e = 0; e < events.size(); ++e) {
            const Event& event = events[e];
            const std::size_t first = static_cast<std::size_t>(event.start * rate);
            if (first >= mixFrames) continue;
            // A loop's events ring on into its wrapped tail; other clips end at their length.
            const double room = (mixFrames - first) / rate;
            const std::vector<float> sound =
                RenderEvent(layer, event, rate, recipe.loop ? recipe.seconds : room,
                            SoundRandom::For(recipe.seed, l + 1, e + 1));
            for (std::size_t i = 0; i < sound.size(); ++i) {
                std::size_t frame = first + i;
                if (frame >= mixFrames) {
                    if (!recipe.loop) break;
                    // In a 2 s loop at 48000 Hz without a tail, frame 102000 lands on 6000. With
                    // zero frames every event was skipped above, so this never divides by zero.
                    frame %= frames;
                }
                if (channels == 1) {
                    mix[frame] += sound[i];
                } else {
                    mix[frame * 2] += sound[i] * left;
                    mix[frame * 2 + 1] += sound[i] * right;
                }
            }
        }
    }
    ApplySoundEffects(recipe.effects, mix, channels, rate);

    sound.samples.assign(mix.begin(), mix.begin() + frames * channels);
    if (recipe.loop) {
        for (std::size_t i = frames * channels; i < mix.size(); ++i)
            sound.samples[i % (frames * channels)] += mix[i];
    } else {
        // A short fade keeps a cut from clicking.
        const std::size_t fade = std::min<std::size_t>(frames, static_cast<std::size_t>(0.004 * rate));
        // Runs backwards from the last frame, which becomes 0.
        for (std::size_t i = 0; i < fade; ++i) {
            const float level = static_cast<float>(i) / static_cast<float>(fade);
            for (int c = 0; c < channels; ++c) sound.samples[(frames - 1 - i) * channels + c] *= level;
        }
    }
    double gain = recipe.gain;
    if (recipe.peak > 0) {
        float loudest = 0;
        for (const float sample : sound.samples) loudest = std::max(loudest, std::fabs(sample));
        // A peak of 0.9 over a loudest sample of 0.45 doubles the gain. The recipe's gain still
        // applies on top, and silence is left alone.
        if (loudest > 0) gain *= recipe.peak / loudest;
    }
    for (float& sample : sound.samples) {
        double value = sample * gain;
        // Must come before the clip test, since NaN compares false there and would pass through.
        if (!std::isfinite(value)) value = 0;
        if (std::fabs(value) > 1) {
            ++sound.clippedSamples;
            value = std::clamp(value, -1.0, 1.0);
        }
        sample = static_cast<float>(value);
    }
    return sound;
}

}  // namespace sf
