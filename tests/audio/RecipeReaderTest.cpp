// The recipe reader refuses what it cannot read with the file and the place in it,
// keeps the file's good clips, and reads notes and presets as written.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/SoundRecipeReader.h"
#include "base/Log.h"

namespace sf::test {
namespace {

// Wraps one clip's JSON in an otherwise valid file. The good clip shows that the others survive,
// and "hit" is the only preset, so that a use of "kick" fails.
std::string File(const std::string& badClip) {
    return R"({"format": 1, "presets": {"hit": {"wave": "noise", "length": 0.1}},
  "clips": {
    "Good": {"seconds": 0.5, "layers": [{"wave": "sine"}]},
    "Bad": )" +
           badClip + "}}";
}

TEST(RecipeReader, RefusesABadClipWithFileAndJsonPathAndKeepsTheOthers) {
    struct Case {
        const char* clip;
        const char* expected;
    };
    // Each clip has exactly one mistake, because the loop expects exactly one error. The expected
    // text starts with the JSON path of the faulty value, with list entries numbered from 0: the
    // second vowel's name is /vowels/1/0. A missing key is reported at the clip that should hold
    // it.
    const Case cases[] = {
        {R"({"seconds": 0.5, "layers": [{"wave": "sinx"}]})",
         "sounds.json: /clips/Bad/layers/0/wave: must be one of"},
        {R"({"seconds": 500, "layers": [{"wave": "sine"}]})", "/clips/Bad/seconds: must be from 0.01 to 120"},
        {R"({"layers": [{"wave": "sine"}]})", "/clips/Bad: needs \"seconds\""},
        {R"({"seconds": 1, "layers": [{"wave": "sine", "gian": 2}]})",
         "/clips/Bad/layers/0/gian: unknown key"},
        {R"({"seconds": 1, "layers": []})", "/clips/Bad/layers: must be a list of 1 to 64 layers"},
        {R"({"seconds": 1, "layers": [{"use": "kick"}]})", "/clips/Bad/layers/0/use: no preset \"kick\""},
        {R"({"seconds": 1, "layers": [{"wave": "sine", "notes": {"pattern": "C4 H9"}}]})",
         "/clips/Bad/layers/0/notes/pattern: \"H9\" is not a note"},
        {R"({"seconds": 1, "layers": [{"wave": "sine", "notes": {"pattern": "- C4"}}]})", "holds nothing"},
        {R"({"seconds": 1, "layers": [{"wave": "voice", "voice": {"vowels": [["a", 0], ["y", 0.1]]}}]})",
         "/clips/Bad/layers/0/voice/vowels/1/0: must name a vowel"},
        {R"({"seconds": 1, "layers": [{"wave": "sine", "effects": [{"type": "echo", "feedback": 1.5}]}]})",
         "/clips/Bad/layers/0/effects/0/feedback: must be from 0 to 0.95"},
        {R"({"seconds": 1, "layers": [{"wave": "sine", "envelope": {"attack": "fast"}}]})",
         "/clips/Bad/layers/0/envelope/attack: must be a number"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.clip);
        LogCapture log;
        const SoundRecipeFile file = ReadSoundRecipes(File(test.clip), "sounds.json");
        // ASSERT, since the following lines read the first entry.
        ASSERT_EQ(file.errors.size(), 1u);
        EXPECT_NE(file.errors[0].find(test.expected), std::string::npos) << file.errors[0];
        EXPECT_NE(file.errors[0].find("clip \"Bad\" refused"), std::string::npos);
        ASSERT_EQ(file.clips.size(), 1u);
        EXPECT_EQ(file.clips[0].name, "Good");
        // The refusal must reach the log as well as the returned list, and name the file there.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines().back().find("sounds.json"), std::string::npos);
    }
}

TEST(RecipeReader, RefusesAFileThatIsNotJsonWithItsLineAndColumn) {
    LogCapture log;
    const SoundRecipeFile file =
        ReadSoundRecipes("{\"format\": 1,\n  \"clips\": {\"A\": [}\n}", "data/Audio/x.json");
    EXPECT_FALSE(file.isParsed);
    ASSERT_EQ(file.errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the file and line.
    EXPECT_EQ(file.errors[0].rfind("data/Audio/x.json:2:", 0), 0u) << file.errors[0];
    EXPECT_NE(file.errors[0].find("not valid JSON"), std::string::npos);

    // These are valid JSON but not valid recipe files: a list at the top, another format number,
    // no clips, and an unknown key. Each refuses the whole file with one error whose path starts
    // at the root.
    for (const char* whole : {"[]", R"({"format": 2, "clips": {}})", R"({"format": 1})",
                              R"({"format": 1, "clips": {}, "x": 1})"}) {
        const SoundRecipeFile other = ReadSoundRecipes(whole, "y.json");
        EXPECT_FALSE(other.isParsed) << whole;
        ASSERT_EQ(other.errors.size(), 1u) << whole;
        EXPECT_EQ(other.errors[0].rfind("y.json: /", 0), 0u) << other.errors[0];
    }
}

TEST(RecipeReader, ReadsNotesPresetsAndComments) {
    // The layer overrides only the release of the preset's envelope. Envelopes are merged key by
    // key, so the preset's attack must remain.
    const SoundRecipeFile file = ReadSoundRecipes(R"(// a comment
{"format": 1, "presets": {"lead": {"wave": "square", "gain": 0.5, "envelope": {"attack": 0.01, "release": 0.2}}},
 "clips": {"Tune": {"seconds": 2, "layers": [
   {"use": "lead", "envelope": {"release": 0.3}, "start": 0.5,
    "notes": {"bpm": 120, "step": 0.5, "gate": 1, "times": 2, "pattern": "A4 - | . C4+E4 x"}}]}}})",
                                                  "tune.json");
    ASSERT_TRUE(file.errors.empty()) << file.errors.front();
    ASSERT_EQ(file.clips.size(), 1u);
    const SoundLayer& layer = file.clips[0].layers[0];
    EXPECT_EQ(layer.wave, SoundWave::Square);
    EXPECT_DOUBLE_EQ(layer.gain, 0.5);
    EXPECT_DOUBLE_EQ(layer.envelope.attack, 0.01);  // kept from the preset
    EXPECT_DOUBLE_EQ(layer.envelope.release, 0.3);  // the layer's own
    // Steps of 0.25 s: A4 held two steps, a rest, a chord, a hit; then all again.
    ASSERT_EQ(layer.notes.size(), 6u);
    // At 120 bpm a beat is 0.5 s and a step half of that. The layer's start of 0.5 shifts every
    // note.
    EXPECT_DOUBLE_EQ(layer.notes[0].start, 0.5);
    EXPECT_DOUBLE_EQ(layer.notes[0].length, 0.5);
    EXPECT_NEAR(layer.notes[0].frequencies[0], 440, 1e-9);
    // A4 and its hold fill 0.5 to 1.0 and the rest runs to 1.25, where the chord begins. The bar
    // line takes no time.
    EXPECT_DOUBLE_EQ(layer.notes[1].start, 1.25);
    ASSERT_EQ(layer.notes[1].frequencies.size(), 2u);
    EXPECT_NEAR(layer.notes[1].frequencies[0], 261.626, 0.01);
    // An "x" is a hit without a pitch, so its list of frequencies is empty.
    EXPECT_TRUE(layer.notes[2].frequencies.empty());
    // One pass is five steps, 1.25 s, so the second starts at 0.5 + 1.25. Three notes a pass,
    // twice, make the six counted above.
    EXPECT_DOUBLE_EQ(layer.notes[3].start, 1.75);

    EXPECT_NEAR(NoteFrequency("Bb2"), 116.541, 0.001);
    EXPECT_NEAR(NoteFrequency("C#5"), 554.365, 0.001);
    // Zero is the answer for a name that cannot be read: empty, an unknown letter, no octave, an
    // octave too high, a double sharp or a small letter.
    for (const char* bad : {"", "H4", "C", "C9", "C##4", "c4"}) EXPECT_EQ(NoteFrequency(bad), 0) << bad;
}

TEST(RecipeReader, KeyChangesWithTheRecipeButNotWithCommentsOrSpacing) {
    // Gives 0 when the text yields no clip. The check that the base key is not 0 therefore shows
    // that the first recipe was read, so the comparisons below do not rest on a refused file.
    const auto key = [](const std::string& text) {
        const SoundRecipeFile file = ReadSoundRecipes(text, "k.json");
        return file.clips.empty() ? 0 : file.clips[0].key;
    };
    const std::uint64_t base =
        key(R"({"format": 1, "clips": {"A": {"seconds": 1, "layers": [{"wave": "sine"}]}}})");
    EXPECT_NE(base, 0u);
    // This text differs in its comment, its spacing and the order of its keys, and must still give
    // the same key.
    EXPECT_EQ(
        base,
        key("// why\n{\"format\":1,\"clips\":{\"A\":{\"layers\":[{\"wave\":\"sine\"}],\"seconds\":1}}}"));
    EXPECT_NE(base, key(R"({"format": 1, "clips": {"A": {"seconds": 1, "layers": [{"wave": "saw"}]}}})"));
    // The recipe is the same and only the name differs, so the name is part of the key.
    EXPECT_NE(base, key(R"({"format": 1, "clips": {"B": {"seconds": 1, "layers": [{"wave": "sine"}]}}})"));
}

}  // namespace
}  // namespace sf::test
