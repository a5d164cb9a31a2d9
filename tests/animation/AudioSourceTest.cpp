/*
 * Checks when a source counts as playing and what it records for one-shots. A looping clip needs
 * engine frames to pass its end, while one-shots are recorded at once, even on a source without an
 * object.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

TEST(AudioSourceTest, ClipPlaysUntilItsEndUnlessItLoops) {
    Engine engine;
    AudioSource* source = engine.CreateGameObject("speaker").AddComponent<AudioSource>();
    source->clip = {"footstep", 0.5f};
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine.RunFor(0.6f, 0.1f);
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    engine.RunFor(2, 0.1f);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // Play was called twice; the repeats of the 2 s loop do not count.
    EXPECT_EQ(source->PlayCount("footstep"), 2);
}

TEST(AudioSourceTest, OneShotsAreHeardAtSourceTimesListenerVolumeAndPitch) {
    AudioSource source;
    AudioListener::SetVolume(0.5f);
    source.SetVolume(0.8f);
    source.SetPitch(0.9f);
    source.PlayOneShot({"fire"});
    source.PlayOneShot({});  // an empty clip is nothing to play
    source.SetVolume(5);
    source.mute = true;
    source.PlayOneShot({"empty_click"});
    // The listener's volume is static, so it is put back before the ASSERT, which could leave the
    // test early.
    AudioListener::SetVolume(1);

    ASSERT_EQ(source.PlayedSounds().size(), 2u);
    // 0.8 times 0.5, fixed when the sound was played: the later volume changes do not alter it.
    EXPECT_FLOAT_EQ(source.PlayedSounds()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(source.PlayedSounds()[0].pitch, 0.9f);
    EXPECT_FLOAT_EQ(source.volume(), 1.0f);
    // A muted one-shot is still recorded, at volume 0.
    EXPECT_FLOAT_EQ(source.PlayedSounds()[1].volume, 0.0f);
    EXPECT_FALSE(source.isPlaying()) << "one-shots do not start the clip";
}

}  // namespace
}  // namespace sf
