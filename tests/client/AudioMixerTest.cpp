// Mixing the voices of the audio sources.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sf::test
