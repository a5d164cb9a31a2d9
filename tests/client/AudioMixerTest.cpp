// Mixing the voices of the audio sources.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/AudioMixer.h"

namespace sf::test {
namespace {

TEST(AudioMixer, VoicesAddUpClipAndOneShotsEndWhileLoopsWrap) {
    AudioMixer mixer;
    const auto shot = std::make_shared<const ClipSamples>(ClipSamples{0.5f, 0.5f, 0.5f, 0.5f});
    const auto loop = std::make_shared<const ClipSamples>(ClipSamples{0.25f, -0.25f});
    const int once = mixer.Play(shot, 1, false);
    const int looping = mixer.Play(loop, 1, true);
    const int loud = mixer.Play(shot, 1, false);
    EXPECT_EQ(mixer.Play(nullptr, 1, false), 0);
    EXPECT_EQ(mixer.Play(std::make_shared<const ClipSamples>(), 1, false), 0);

    float out[8] = {};
    mixer.Mix(out, 4);
    // Two shots and the loop: clamped at 1 while all sound, then the loop alone.
    const float expected[8] = {1, 0.75f, 1, 0.75f, 0.25f, -0.25f, 0.25f, -0.25f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_FALSE(mixer.IsPlaying(once));
    EXPECT_FALSE(mixer.IsPlaying(loud));
    EXPECT_TRUE(mixer.IsPlaying(looping));
    mixer.Stop(looping);
    mixer.Mix(out, 4);
    for (const float sample : out) EXPECT_EQ(sample, 0.0f);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

// A ramp clip (left rises, right falls) shows which frames each pitch reads.
TEST(AudioMixer, PitchResamplesTheClip) {
    const auto ramp = std::make_shared<const ClipSamples>(ClipSamples{0, 0, 0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f});
    struct Case {
        float pitch;
        bool loop;
        std::vector<float> left;  // the left channel of six mixed frames
        bool playsOn;
    };
    const Case cases[] = {
        {1, false, {0, 0.2f, 0.4f, 0.6f, 0, 0}, false},
        {2, false, {0, 0.4f, 0, 0, 0, 0}, false},            // twice as fast: half the frames
        {0.5f, false, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, true},  // half speed: between frames
        {-1, false, {0.6f, 0.4f, 0.2f, 0, 0, 0}, false},      // backwards from the end
        {2, true, {0, 0.4f, 0, 0.4f, 0, 0.4f}, true},         // a loop wraps at its pitch
        {0.5f, true, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, true},
        {-2, true, {0.6f, 0.2f, 0.6f, 0.2f, 0.6f, 0.2f}, true},
        {9, false, {0, 0.6f, 0, 0, 0, 0}, false},            // clamped to 3
    };
    for (const Case& test : cases) {
        AudioMixer mixer;
        const int voice = mixer.Play(ramp, 1, test.loop, test.pitch);
        ASSERT_NE(voice, 0) << test.pitch;
        float out[12] = {};
        mixer.Mix(out, 6);
        for (std::size_t frame = 0; frame < 6; ++frame) {
            EXPECT_NEAR(out[frame * 2], test.left[frame], 1e-5f) << "pitch " << test.pitch << " frame " << frame;
            EXPECT_NEAR(out[frame * 2 + 1], -test.left[frame], 1e-5f) << "pitch " << test.pitch;
        }
        EXPECT_EQ(mixer.IsPlaying(voice), test.playsOn) << "pitch " << test.pitch;
    }
    // A pitch that would never move the clip plays nothing.
    AudioMixer mixer;
    EXPECT_EQ(mixer.Play(ramp, 1, true, 0), 0);
    EXPECT_EQ(mixer.Play(ramp, 1, false, std::nanf("")), 0);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

}  // namespace
}  // namespace sf::test
