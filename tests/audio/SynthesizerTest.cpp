// The synthesiser is reproducible, and its building blocks do what a recipe says.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/audio/SoundRecipeReader.h"

namespace sf::test {
namespace {

SoundRecipe Read(const std::string& clip) {
    const SoundRecipeFile file = ReadSoundRecipes(R"({"format": 1, "clips": {"A": )" + clip + "}}", "t.json");
    EXPECT_TRUE(file.errors.empty()) << (file.errors.empty() ? "" : file.errors.front());
    return file.clips.empty() ? SoundRecipe{} : file.clips[0];
}

TEST(Synthesizer, SameRecipeSameSamplesAndTheSeedChangesThem) {
    const std::string clip = R"({"seconds": 0.3, "seed": %, "layers": [
        {"wave": "noise", "noise": "pink", "repeat": {"count": 5, "interval": 0.05, "jitter": 0.02, "gainJitter": 0.5}, "length": 0.02},
        {"wave": "voice", "frequency": 120, "voice": {"vowels": [["a", 0], ["u", 0.2]], "jitter": 0.05, "rasp": 0.5}}]})";
    const auto withSeed = [&](int seed) {
        std::string text = clip;
        text.replace(text.find('%'), 1, std::to_string(seed));
        return RenderSound(Read(text), 48000);
    };
    EXPECT_EQ(withSeed(3).samples, withSeed(3).samples);
    EXPECT_NE(withSeed(3).samples, withSeed(4).samples);
}

TEST(Synthesizer, FiltersAndPitchLandWhereTheRecipeSays) {
    // A low-passed and a high-passed noise put their energy at opposite ends.
    const RenderedSound low = RenderSound(
        Read(
            R"({"seconds": 0.5, "peak": 0.5, "layers": [{"wave": "noise", "effects": [{"type": "lowpass", "cutoff": 300}]}]})"),
        48000);
    const RenderedSound high = RenderSound(
        Read(
            R"({"seconds": 0.5, "peak": 0.5, "layers": [{"wave": "noise", "effects": [{"type": "highpass", "cutoff": 5000}]}]})"),
        48000);
    const std::vector<double> lowBands = BandShares(low), highBands = BandShares(high);
    EXPECT_GT(lowBands[0] + lowBands[1] + lowBands[2], 0.8);
    EXPECT_GT(highBands[6] + highBands[7], 0.9);

    // A sine note at A3 and a voice at 150 Hz have those pitches.
    EXPECT_NEAR(
        Pitch(RenderSound(
            Read(
                R"({"seconds": 0.5, "layers": [{"wave": "sine", "notes": {"bpm": 60, "step": 1, "pattern": "A3"}}]})"),
            48000)),
        220, 3);
    EXPECT_NEAR(
        Pitch(RenderSound(
            Read(
                R"({"seconds": 0.5, "layers": [{"wave": "voice", "frequency": 150, "voice": {"vowels": "a", "jitter": 0}}]})"),
            48000)),
        150, 3);
}

TEST(Synthesizer, EnvelopeShapesAndPeakAndLoopWrap) {
    const RenderedSound hit = RenderSound(
        Read(R"({"seconds": 1, "peak": 0.8, "layers": [{"wave": "sine", "frequency": 200, "length": 0.1,
        "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0, "release": 0.05}}]})"),
        48000);
    float peak = 0;
    for (const float sample : hit.samples) peak = std::max(peak, std::fabs(sample));
    EXPECT_NEAR(peak, 0.8, 1e-4);
    // Silent once the decay is over and the release has run.
    for (std::size_t i = static_cast<std::size_t>(0.16 * 48000); i < hit.samples.size(); ++i)
        ASSERT_EQ(hit.samples[i], 0.0f) << i;

    // A loop's echo tail wraps into its start; the same clip without loop starts silent.
    const std::string echo =
        R"({"seconds": 0.5, "loop": %, "layers": [{"wave": "sine", "start": 0.4, "length": 0.05}],
        "effects": [{"type": "echo", "delay": 0.2, "feedback": 0.5, "mix": 0.8}]})";
    const auto render = [&](const char* loop) {
        std::string text = echo;
        text.replace(text.find('%'), 1, loop);
        return RenderSound(Read(text), 48000);
    };
    const auto early = [](const RenderedSound& sound) {
        double energy = 0;
        for (std::size_t i = 0; i < 0.3 * 48000; ++i) energy += sound.samples[i] * sound.samples[i];
        return energy;
    };
    EXPECT_GT(early(render("true")), 100);
    EXPECT_EQ(early(render("false")), 0);

    // Stereo pan puts a hard-left layer in the left channel only.
    const RenderedSound left = RenderSound(
        Read(R"({"seconds": 0.1, "channels": 2, "layers": [{"wave": "saw", "pan": -1}]})"), 48000);
    double l = 0, r = 0;
    for (std::size_t i = 0; i < left.frames(); ++i) {
        l += std::fabs(left.samples[i * 2]);
        r += std::fabs(left.samples[i * 2 + 1]);
    }
    EXPECT_GT(l, 100);
    EXPECT_LT(r, l * 1e-6);
}

}  // namespace
}  // namespace sf::test
