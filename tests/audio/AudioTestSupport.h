// What the audio tests measure in a rendered sound: loudness, a small DFT's
// band energies, and the pitch of a voiced stretch.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/SoundSynthesizer.h"

namespace sf::test {

// Samples are interleaved, so channel c of frame i is at i * channels + c. The result is the
// average of the channels: 0.4 and 0.2 become 0.3, which cannot exceed the louder one.
inline std::vector<double> Mono(const RenderedSound& sound) {
    std::vector<double> mono(sound.frames(), 0.0);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        for (int c = 0; c < sound.channels; ++c)
            mono[i] += sound.samples[i * sound.channels + c] / sound.channels;
    }
    return mono;
}

// Runs over the samples of all channels together without mixing them first, so opposite channels
// do not cancel out. An empty sound gives 0 rather than a division by zero.
inline double Rms(const RenderedSound& sound) {
    double sum = 0;
    for (const float sample : sound.samples) sum += static_cast<double>(sample) * sample;
    return sound.samples.empty() ? 0 : std::sqrt(sum / sound.samples.size());
}

// Shares of the energy in octave bands from 62.5 Hz up, summed over 2048-sample DFT frames.
inline std::vector<double> BandShares(const RenderedSound& sound, int bands = 8) {
    const std::vector<double> mono = Mono(sound);
    constexpr std::size_t kFrame = 2048;
    std::vector<double> energy(bands, 0.0);
    // The second condition gives a sound shorter than one frame a single pass, with the missing
    // samples counted as zero. In longer sounds an incomplete last frame is left out.
    for (std::size_t start = 0; start + kFrame <= mono.size() || start == 0; start += kFrame) {
        for (std::size_t k = 1; k < kFrame / 2; k += 3) {  // every third bin keeps it quick
            const double frequency = static_cast<double>(k) * sound.sampleRate / kFrame;
            // At 48 kHz a bin is 23.4 Hz wide. Bin 43 is about 1008 Hz, 16.1 times 62.5, so its
            // logarithm is just over 4 and it falls in band 4. Bin 1 comes out negative and is
            // skipped.
            const int band = static_cast<int>(std::floor(std::log2(frequency / 62.5)));
            if (band < 0 || band >= bands) continue;
            double re = 0, im = 0;
            for (std::size_t n = 0; n < kFrame && start + n < mono.size(); ++n) {
                // A Hann window fades the frame at both ends, so that the cut edges do not spread
                // energy into other bands.
                const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / kFrame);
                re += mono[start + n] * window * std::cos(2 * std::numbers::pi * k * n / kFrame);
                im -= mono[start + n] * window * std::sin(2 * std::numbers::pi * k * n / kFrame);
            }
            energy[band] += re * re + im * im;
        }
        if (start + kFrame > mono.size()) break;
    }
    double total = 0;
    for (const double value : energy) total += value;
    // Shares add up to 1, which takes loudness out of the comparison. Silence gives all zeros.
    for (double& value : energy) value = total > 0 ? value / total : 0;
    return energy;
}

// Mean difference in dB between two band-share profiles: how far apart their spectral shapes are.
inline double ProfileDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double distance = 0;
    const std::size_t bands = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < bands; ++i) {
        // The small addend keeps an empty band at -90 dB instead of minus infinity. Shares of 0.5
        // and 0.25 are about 3 dB apart.
        distance += std::fabs(10 * std::log10(a[i] + 1e-9) - 10 * std::log10(b[i] + 1e-9));
    }
    return bands > 0 ? distance / bands : 0;
}

// The fundamental (Hz) of the loudest 0.1 s, by YIN's normalised difference over 60..500 Hz.
inline double Pitch(const RenderedSound& sound) {
    const std::vector<double> mono = Mono(sound);
    const std::size_t window = static_cast<std::size_t>(0.1 * sound.sampleRate);
    const std::size_t maxLag = static_cast<std::size_t>(sound.sampleRate / 60);
    if (mono.size() < window + maxLag) return 0;
    std::size_t loudest = 0;
    double best = -1;
    // The start stops early enough that the window shifted by the largest lag still lies inside
    // the sound, which the read of mono[i + lag] below relies on.
    for (std::size_t start = 0; start + window + maxLag < mono.size(); start += window / 4) {
        double energy = 0;
        for (std::size_t i = start; i < start + window; ++i) energy += mono[i] * mono[i];
        if (energy > best) {
            best = energy;
            loudest = start;
        }
    }
    const std::size_t minLag = static_cast<std::size_t>(sound.sampleRate / 500);
    std::vector<double> normal(maxLag + 1, 1.0);
    double running = 0;
    for (std::size_t lag = 1; lag <= maxLag; ++lag) {
        double difference = 0;
        for (std::size_t i = loudest; i < loudest + window; ++i) {
            const double d = mono[i] - mono[i + lag];
            difference += d * d;
        }
        running += difference;
        // Divides the difference by its mean over all lags so far. It stays near 1 where nothing
        // repeats and drops towards 0 at a period.
        normal[lag] = running > 0 ? difference * lag / running : 1;
    }
    std::size_t chosen = minLag;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        if (normal[lag] < normal[chosen]) chosen = lag;
        // Takes the first clear dip and follows it to its bottom. Multiples of the period dip as
        // well, and choosing one would report an octave or more too low. Without a clear dip, the
        // lowest value found is used.
        if (normal[lag] < 0.2) {
            while (lag + 1 <= maxLag && normal[lag + 1] < normal[lag]) ++lag;
            chosen = lag;
            break;
        }
    }
    // At 48 kHz the search covers lags from 96 to 800; a lag of 400 means 120 Hz.
    return static_cast<double>(sound.sampleRate) / chosen;
}

}  // namespace sf::test
