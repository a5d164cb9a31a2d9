/*
 * Feeds clip and controller files with unusable values to the readers and checks how far each
 * fault reaches. A bad entry is left out or defaulted and logged with its path, while text the
 * JSON parser refuses, or a format of the wrong type, rejects the whole file. Clips that do load
 * must sample to finite rotations, even when the playing time itself is not finite. LogCapture
 * collects the errors and has to be created before the read it observes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/animation/AnimationFiles.h"
#include "base/Log.h"

namespace sf {
namespace {

bool IsFinite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Numbers a float cannot ease between (or hold at all) are bad entries, left out with
// their path, so every clip that loads samples to finite values.
TEST(AnimationFileBadValuesTest, HugeNumbersAreLeftOutAndNumbersPastADoubleRefuseTheFile) {
    {
        LogCapture capture;
        // 1e300 fits a double but not a float, whose limit is about 3.4e38. In "Wide" each key
        // fits a float, but the step from 3e38 to -3e38 is -6e38, which does not. "Fine" is the
        // control that has to survive.
        const auto clips = ReadClipSet(R"({ "format": 1, "clips": {
            "Long": { "length": 1e300 },
            "Wide": { "length": 1, "bones": { "Hips": [[0, 3e38, 0, 0], [1, -3e38, 0, 0]] } },
            "Fine": { "length": 1, "bones": { "Hips": [[0, 90, 0, 0], [1, -90, 0, 0]] } } } })",
                                       "Big.clips.json");
        ASSERT_TRUE(clips);
        std::string log;
        for (const std::string& line : capture.Errors()) log += line + "\n";
        EXPECT_NE(log.find("/clips/Long"), std::string::npos) << log;
        EXPECT_NE(log.find("/clips/Wide/bones/Hips/0"), std::string::npos) << log;
        // Goes over whatever was loaded, at the start, middle and end, so it holds no matter how
        // much of a faulty clip the reader keeps.
        for (const auto& [name, clip] : *clips) {
            for (const float t : {0.0f, 0.5f, 1.0f}) {
                for (const BoneTrack& track : clip->tracks)
                    EXPECT_TRUE(IsFinite(clip->SampleBone(track, t))) << name;
            }
        }
        ASSERT_TRUE(clips->contains("Fine"));
    }
    {
        LogCapture capture;
        // 1e3000 is beyond even a double, whose limit is about 1.8e308, so parsing itself fails.
        // That gives one error for the file instead of a path to an entry.
        EXPECT_FALSE(
            ReadClipSet(R"({ "format": 1, "clips": { "Big": { "length": 1e3000 } } })", "Past.clips.json"));
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("Past.clips.json: not valid JSON"), std::string::npos)
            << capture.Errors()[0];
    }
}

TEST(AnimationFileBadValuesTest, AFormatOfAnotherTypeIsNotAClipSet) {
    const LogCapture capture;
    // A string or an array where the format number belongs must give an empty result, not an
    // exception from reading it as a number.
    EXPECT_FALSE(ReadClipSet(R"({ "format": " ", "clips": {} })", "Odd.clips.json"));
    EXPECT_FALSE(ReadAnimatorController(R"({ "format": [1], "layers": [] })", "Odd.controller.json",
                                        [](std::string_view) { return nullptr; }));
}

TEST(AnimationFileBadValuesTest, ANonFinitePlayingTimeSamplesTheStart) {
    // The first keys sit at 0.2, not at 0, so sampling at time 0 also covers the stretch before
    // the first key.
    const auto clips = ReadClipSet(R"({ "format": 1, "clips": { "Walk": { "length": 1, "loop": true,
        "bones": { "Hips": [[0.2, 10, 0, 0], [0.8, 20, 0, 0]] }, "root": [[0.2, 0, 0, 1], [0.8, 0, 0, 2]] } } })",
                                   "Walk.clips.json");
    ASSERT_TRUE(clips);
    const AnimationClipData& walk = *clips->at("Walk");
    for (const float playing :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // NaN and infinity have no meaningful position within the loop, so both map to 0 and the
        // sample below stays finite.
        const float t = walk.ClipTime(playing);
        EXPECT_EQ(t, 0.0f);
        EXPECT_TRUE(IsFinite(walk.SampleBone(walk.tracks[0], t)));
    }
    // Sampled directly at NaN, the first key holds rather than a read before it.
    EXPECT_EQ(walk.RootVelocity(std::numeric_limits<float>::quiet_NaN()).z, 1.0f);
}

// A state or layer field of the wrong type is a bad entry with its path, not a throw.
TEST(AnimationFileBadValuesTest, FieldsOfTheWrongTypeAreReportedAndLeftAtTheirDefault) {
    const auto clips =
        ReadClipSet(R"({ "format": 1, "clips": { "Idle": { "length": 1 } } })", "Body.clips.json");
    ASSERT_TRUE(clips);
    LogCapture capture;
    // The first layer has a number as its name, a number as "final" and a list as its clip. The
    // second has a usable state but a boolean as its entry. The lookup returns the same clip set
    // for any path.
    const auto controller = ReadAnimatorController(
        R"({ "format": 1, "clips": ["Animation/Body"], "parameters": {},
             "layers": [ { "name": 5, "entry": "Idle", "states": { "Idle": { "final": 6666, "clip": ["Idle"] } } },
                         { "entry": false, "states": { "Idle": {} } } ] })",
        "Body.controller.json", [&](std::string_view) { return &*clips; });
    ASSERT_TRUE(controller);
    std::string log;
    for (const std::string& line : capture.Errors()) log += line + "\n";
    EXPECT_NE(log.find("/layers/0/name: must be a string"), std::string::npos) << log;
    EXPECT_NE(log.find("/layers/0/states/Idle/final: must be true or false"), std::string::npos) << log;
    EXPECT_NE(log.find("/layers/0/states/Idle/clip: must be a string"), std::string::npos) << log;
    EXPECT_NE(log.find("/layers/1/entry: must be a string"), std::string::npos) << log;
    // The first layer survives its three bad fields with the default name and a non-final state,
    // while the second, whose entry is unusable, is dropped.
    ASSERT_EQ(controller->layers.size(), 1u);
    EXPECT_EQ(controller->layers[0].name, "Layer");
    EXPECT_FALSE(controller->layers[0].states.at("Idle").isFinal);
}

}  // namespace
}  // namespace sf
