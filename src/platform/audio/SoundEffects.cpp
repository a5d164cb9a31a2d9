/*
 * Applies a recipe's effects to a buffer of interleaved samples, in place and one after another,
 * so each effect hears what the one before it left. ApplySoundEffect picks the processing by type.
 * Effects with memory keep it per channel and start afresh on each call, so a sound has to be
 * passed whole, not in blocks. The buffer never grows: room for echoes and reverb must be there
 * beforehand, and SoundEffectsTail tells how many seconds that takes.
 */
#include "platform/audio/SoundEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sf {
namespace {

// A biquad (RBJ cookbook) whose coefficients follow a swept cutoff.
class Biquad {
public:
    Biquad(SoundEffectType type, double q, double rate) : type(type), q(q), rate(rate) {}

    // Changes only the coefficients and leaves the history alone, so a sweep can retune a running
    // filter. The cutoff is held between 10 Hz and 0.45 of the rate (24000 Hz at a rate of 48000
    // becomes 21600), which keeps w below pi and alpha above zero; otherwise the feedback could
    // grow without end.
    void Tune(double cutoff) {
        const double w = 2 * std::numbers::pi * std::clamp(cutoff, 10.0, rate * 0.45) / rate;
        const double cosine = std::cos(w);
        const double alpha = std::sin(w) / (2 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (type) {
            case SoundEffectType::HighPass:
                b0 = (1 + cosine) / 2;
                b1 = -(1 + cosine);
                b2 = b0;
                break;
            case SoundEffectType::BandPass:
                b0 = alpha;
                b2 = -alpha;
                break;
            default:
                b0 = (1 - cosine) / 2;
                b1 = 1 - cosine;
                b2 = b0;
                break;
        }
        const double a0 = 1 + alpha;
        f0 = b0 / a0;
        f1 = b1 / a0;
        f2 = b2 / a0;
        g1 = -2 * cosine / a0;
        g2 = (1 - alpha) / a0;
    }
    double Step(double x) {
        const double y = f0 * x + f1 * x1 + f2 * x2 - g1 * y1 - g2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    SoundEffectType type;
    double q;
    double rate;
    double f0 = 1, f1 = 0, f2 = 0, g1 = 0, g2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

void Filter(const SoundEffect& effect, std::vector<float>& samples, int channels, double rate) {
    for (int channel = 0; channel < channels; ++channel) {
        Biquad filter(effect.type, effect.q, rate);
        filter.Tune(effect.cutoff);
        const std::size_t frames = samples.size() / channels;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            // Retuning costs a sine and a cosine, so a sweep moves every 16 frames, 3000 times a
            // second at 48000 Hz. Its time counts from the start of the buffer.
            if (effect.sweep.isSet && frame % 16 == 0)
                filter.Tune(SweepValue(effect.cutoff, effect.sweep, frame / rate));
            float& sample = samples[frame * channels + channel];
            sample = static_cast<float>(filter.Step(sample));
        }
    }
}

void Distort(const SoundEffect& effect, std::vector<float>& samples) {
    // Dividing by this keeps full scale at full scale whatever the drive: with drive 2, a sample
    // of 1 stays 1 and 0.5 becomes 0.762 / 0.964 = 0.79. A drive of 0 would divide by zero.
    const double norm = std::tanh(effect.drive);
    for (float& sample : samples) {
        const double wet = std::tanh(effect.drive * sample) / norm;
        sample = static_cast<float>(sample * (1 - effect.mix) + wet * effect.mix);
    }
}

void Crush(const SoundEffect& effect, std::vector<float>& samples, int channels, double rate) {
    // Steps on each side of zero: 8 bits give 128, while 1 bit leaves a full-scale sound just -1,
    // 0 and 1.
    const double levels = std::pow(2.0, effect.bits - 1);
    const double hold = effect.rate > 0 ? rate / effect.rate : 1;
    for (int channel = 0; channel < channels; ++channel) {
        double held = 0;
        double counter = hold;  // take the first sample
        for (std::size_t i = channel; i < samples.size(); i += channels) {
            if (counter >= hold) {
                // Keeps the fraction instead of restarting at 0, so the average rate is right:
                // with a hold of 2.5, samples are taken at 0, 3, 5 and 8.
                counter -= hold;
                held = std::round(samples[i] * levels) / levels;
            }
            counter += 1;
            samples[i] = static_cast<float>(held);
        }
    }
}

// Each repeat passes a one-pole low-pass, so a far echo comes back darker.
void Echo(const SoundEffect& effect, std::vector<float>& samples, int channels, double rate) {
    // Whole frames times channels, so i - delay is the same channel: 0.25 s of stereo at 48000 Hz
    // is 24000 samples. At least one frame, so that wet[i - delay] is already final.
    const std::size_t delay =
        std::max<std::size_t>(1, static_cast<std::size_t>(effect.delay * rate)) * channels;
    const double keep = std::clamp(effect.damp, 0.0, 0.95);
    std::vector<float> wet(samples.size(), 0.0f);
    std::vector<double> low(static_cast<std::size_t>(channels), 0.0);
    for (std::size_t i = delay; i < samples.size(); ++i) {
        double& state = low[i % channels];
        // Reads the dry samples, which is why the mix is added in a loop of its own below; added
        // here, the echo would be picked up again as input.
        state = (samples[i - delay] + effect.feedback * wet[i - delay]) * (1 - keep) + state * keep;
        wet[i] = static_cast<float>(state);
    }
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += static_cast<float>(effect.mix * wet[i]);
}

// Four damped combs and two all-passes per channel (Schroeder, Freeverb's tunings).
void Reverb(const SoundEffect& effect, std::vector<float>& samples, int channels, double rate) {
    constexpr std::array<int, 4> kCombs = {1116, 1188, 1277, 1356};
    constexpr std::array<int, 2> kAllPasses = {556, 441};
    // The lengths are samples at 44100 Hz; scaled, they last as long at other rates: 1116 becomes
    // 1214 at 48000 Hz.
    const double scale = rate / 44100;
    // From 0.7 to 0.98 for a room of 0 to 1; it stays below 1 so that the combs die away.
    const double feedback = 0.7 + 0.28 * effect.room;
    const double damp = 0.4 * effect.damp;
    const std::size_t frames = samples.size() / channels;
    for (int channel = 0; channel < channels; ++channel) {
        // The second channel's delays are 23 samples longer before scaling, so the two sides ring
        // differently.
        const int spread = channel * 23;
        std::vector<std::vector<double>> combs;
        std::vector<double> lows(kCombs.size(), 0.0);
        for (const int length : kCombs)
            combs.emplace_back(std::max(1, static_cast<int>((length + spread) * scale)), 0.0);
        std::vector<std::vector<double>> passes;
        for (const int length : kAllPasses)
            passes.emplace_back(std::max(1, static_cast<int>((length + spread) * scale)), 0.0);
        std::vector<std::size_t> combAt(combs.size(), 0), passAt(passes.size(), 0);
        for (std::size_t frame = 0; frame < frames; ++frame) {
            float& sample = samples[frame * channels + channel];
            const double input = sample * 0.25;
            double wet = 0;
            for (std::size_t c = 0; c < combs.size(); ++c) {
                double& stored = combs[c][combAt[c]];
                // The slot holds what was written one lap ago, so it must be read before it is
                // overwritten; the buffer's length is the delay.
                const double out = stored;
                lows[c] = out * (1 - damp) + lows[c] * damp;
                stored = input + lows[c] * feedback;
                if (++combAt[c] == combs[c].size()) combAt[c] = 0;
                wet += out;
            }
            for (std::size_t p = 0; p < passes.size(); ++p) {
                double& stored = passes[p][passAt[p]];
                const double out = stored - wet;
                stored = wet + stored * 0.5;
                if (++passAt[p] == passes[p].size()) passAt[p] = 0;
                wet = out;
            }
            sample = static_cast<float>(sample + effect.mix * wet);
        }
    }
}

}  // namespace

// An exponential sweep covers equal ratios in equal times: from 100 to 400, halfway gives 200,
// where a linear one gives 250. It needs both ends above zero. A sweep time of 0 jumps to the
// target at once, and past the end the value stays there.
double SweepValue(double from, const SoundSweep& sweep, double time) {
    if (!sweep.isSet) return from;
    const double share = sweep.time <= 0 ? 1 : std::clamp(time / sweep.time, 0.0, 1.0);
    if (sweep.curve == SoundCurve::Linear) return from + (sweep.to - from) * share;
    return from * std::pow(sweep.to / from, share);
}

void ApplySoundEffect(const SoundEffect& effect, std::vector<float>& samples, int channels, double rate) {
    switch (effect.type) {
        case SoundEffectType::LowPass:
        case SoundEffectType::HighPass:
        case SoundEffectType::BandPass:
            Filter(effect, samples, channels, rate);
            break;
        case SoundEffectType::Distortion:
            Distort(effect, samples);
            break;
        case SoundEffectType::Crush:
            Crush(effect, samples, channels, rate);
            break;
        case SoundEffectType::Echo:
            Echo(effect, samples, channels, rate);
            break;
        case SoundEffectType::Reverb:
            Reverb(effect, samples, channels, rate);
            break;
    }
}

void ApplySoundEffects(const std::vector<SoundEffect>& effects, std::vector<float>& samples, int channels,
                       double rate) {
    for (const SoundEffect& effect : effects) ApplySoundEffect(effect, samples, channels, rate);
}

double SoundEffectsTail(const std::vector<SoundEffect>& effects) {
    double tail = 0;
    for (const SoundEffect& effect : effects) {
        if (effect.type == SoundEffectType::Echo) {
            // Until the repeats have fallen 60 dB, at most 4 s.
            const double repeats = effect.feedback > 0.001 ? std::log(0.001) / std::log(effect.feedback) : 1;
            // With delay 0.25 and feedback 0.3, repeats is 5.74 and the tail 0.25 * 6.74 = 1.68 s.
            // Tails add up because the effects run in series.
            tail += std::min(4.0, effect.delay * (1 + repeats));
        } else if (effect.type == SoundEffectType::Reverb) {
            tail += 0.5 + 2.5 * effect.room;
        }
    }
    return std::min(tail, 6.0);
}

}  // namespace sf
