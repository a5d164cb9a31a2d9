// The library serves a clip from its cached WAV while the recipe stays the same,
// and renders it again when the recipe changes or the file is damaged; clips
// without a usable recipe are silent.
#include <gtest/gtest.h>

#include <fstream>

#include "TemporaryFolder.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundRecipeReader.h"
#include "platform/audio/WaveFile.h"
#include "base/Log.h"

namespace sf::test {
namespace {

// Opens with truncation, so a second call replaces the file rather than adding to it. Binary mode
// stops newline translation, which matters because the damage test writes WAV bytes back through
// here. The stream closes on return, so the text is on disk before the caller builds a library.
// Parent folders are not created; SetUp makes recipes() first.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives each test its own folder with an index of three clips: "Beep" renders, "Broken" has a
// negative frequency, and "Elsewhere" points at a recipe file that is never written. The cache
// folder is deliberately absent, since the first test expects the library to have made it by the
// time Beep.wav exists.
class SoundCache : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(recipes());
        Write(recipes() / "index.json", R"({"format": 1, "clips": {
            "Beep": {"file": "test.json", "use": "a test"}, "Broken": {"file": "test.json"},
            "Elsewhere": {"file": "missing.json"}}})");
        WriteRecipe(880);
    }
    std::filesystem::path recipes() const { return folder.Path() / "recipes"; }
    std::filesystem::path cache() const { return folder.Path() / "cache"; }
    // Rewrites the whole recipe file. Only Beep's frequency varies, so a test can change that
    // clip's recipe while its length, peak and file name stay the same, and Broken stays unusable
    // in every version.
    void WriteRecipe(int frequency) {
        Write(recipes() / "test.json", R"({"format": 1, "clips": {
            "Beep": {"seconds": 0.2, "peak": 0.5, "layers": [{"wave": "sine", "frequency": )" +
                                           std::to_string(frequency) + R"(}]},
            "Broken": {"seconds": 0.2, "layers": [{"wave": "sine", "frequency": -3}]}}})");
    }

    TemporaryFolder folder{"squadfall-audio"};
};

// Each block builds a new library, so the counters start at 0 and the cache folder is the only
// thing carried from one block to the next.
TEST_F(SoundCache, ServesTheCachedFileUntilTheRecipeChanges) {
    std::vector<float> first;
    {
        SoundLibrary library(recipes(), cache(), 44100);
        const auto sound = library.Load("Beep");
        ASSERT_NE(sound, nullptr);
        // 0.2 seconds at 44100 frames a second is 8820 frames.
        EXPECT_EQ(sound->frames(), 8820u);
        EXPECT_EQ(library.renderedCount(), 1);
        EXPECT_TRUE(std::filesystem::exists(cache() / "Beep.wav"));
        first = sound->samples;
    }
    {
        SoundLibrary library(recipes(), cache(), 44100);
        const auto sound = library.Load("Beep");
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(library.renderedCount(), 0);
        EXPECT_EQ(library.cachedCount(), 1);
        ASSERT_EQ(sound->samples.size(), first.size());
        // The first sound came straight from the renderer and this one from a 16-bit file, so the
        // samples may differ by up to one 16-bit step.
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_NEAR(sound->samples[i], first[i], 1.0 / 32767) << i;
    }
    // Another rate is another render.
    {
        SoundLibrary library(recipes(), cache(), 48000);
        EXPECT_EQ(library.Load("Beep")->frames(), 9600u);
        EXPECT_EQ(library.renderedCount(), 1);
    }
    WriteRecipe(440);
    // The rate is the same 48000 as in the block before, so only the new recipe can force this
    // render.
    SoundLibrary library(recipes(), cache(), 48000);
    const auto changed = library.Load("Beep");
    EXPECT_EQ(library.renderedCount(), 1);
    EXPECT_EQ(library.cachedCount(), 0);
    // 440 Hz crosses zero half as often as 880 Hz did.
    int crossings = 0;
    // A pair counts when exactly one of its two samples is below zero; an exact zero counts as
    // positive, so touching zero is not counted twice.
    for (std::size_t i = 1; i < changed->samples.size(); ++i)
        crossings += (changed->samples[i - 1] < 0) != (changed->samples[i] < 0);
    // A sine crosses zero twice a period: 2 * 440 * 0.2 = 176. The old 880 Hz sound would give
    // about 352, far outside the tolerance of 4.
    EXPECT_NEAR(crossings, 2 * 440 * 0.2, 4);
}

TEST_F(SoundCache, RendersADamagedFileAgain) {
    {
        // Fills the cache with a good file for the loop below to damage.
        SoundLibrary library(recipes(), cache(), 48000);
        ASSERT_NE(library.Load("Beep"), nullptr);
    }
    const std::filesystem::path file = cache() / "Beep.wav";
    // Reads the whole file, lets the given function alter the bytes, and writes them back. The
    // input is closed first because Write truncates the same path.
    const auto damage = [&](const std::function<void(std::string&)>& change) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        change(bytes);
        Write(file, bytes);
    };
    // The flipped bit leaves the header and the length intact, so only a check over the contents
    // can notice it. The other three can be told from the size or the first bytes.
    const std::vector<std::function<void(std::string&)>> damages = {
        [](std::string& bytes) { bytes[1000] ^= 0x40; },             // a sample flipped
        [](std::string& bytes) { bytes.resize(bytes.size() / 2); },  // cut short
        [](std::string& bytes) { bytes.replace(0, 4, "RIFX"); },     // not our header
        [](std::string& bytes) { bytes.clear(); },                   // empty
    };
    // Each round damages the file that the round before rendered again, so every kind of damage
    // starts from a good file.
    for (std::size_t i = 0; i < damages.size(); ++i) {
        SCOPED_TRACE(i);
        damage(damages[i]);
        // Must exist before the library loads the clip, or the message about the damage would be
        // missed.
        LogCapture log;
        SoundLibrary library(recipes(), cache(), 48000);
        const auto sound = library.Load("Beep");
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->frames(), 9600u);
        EXPECT_EQ(library.renderedCount(), 1);
        bool saidDamaged = false;
        for (const std::string& line : log.Lines())
            saidDamaged = saidDamaged || line.find("is damaged") != std::string::npos;
        EXPECT_TRUE(saidDamaged);
        // Reading with the current key and rate shows that the file on disk was replaced, not just
        // that a good sound was returned.
        EXPECT_TRUE(ReadWaveFile(file, library.Recipe("Beep")->key, 48000).has_value());
    }
}

TEST_F(SoundCache, ClipsWithoutAUsableRecipeAreSilentAndSaySo) {
    LogCapture log;
    SoundLibrary library(recipes(), cache(), 48000);
    EXPECT_EQ(library.Load("Broken"), nullptr);
    EXPECT_EQ(library.Load("Elsewhere"), nullptr);
    EXPECT_EQ(library.Load("Unknown"), nullptr);
    // Asked for twice on purpose: the count at the end expects a single log line for both calls.
    EXPECT_EQ(library.Load("Unknown"), nullptr);
    EXPECT_NE(library.Load("Beep"), nullptr);  // the file's good clip still plays
    const std::vector<std::string> errors = library.Errors();
    // Only the bad recipe and the unreadable file are listed here. A name that is not in the index
    // goes to the log instead.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("test.json: /clips/Broken/layers/0/frequency"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("missing.json: cannot be read"), std::string::npos) << errors[1];
    int unknownLines = 0;
    for (const std::string& line : log.Lines()) unknownLines += line.find("\"Unknown\"") != std::string::npos;
    EXPECT_EQ(unknownLines, 1);  // logged once
}

// Each of the four entries breaks a different rule: a path as clip name, a misspelt key, a path as
// recipe file, and a leading dot. None of them may become a clip.
TEST_F(SoundCache, IndexEntriesThatCannotBeFileNamesOrHaveUnknownKeysAreRefused) {
    Write(recipes() / "index.json", R"({"format": 1, "clips": {
        "../Beep": {"file": "test.json"}, "Beep": {"file": "test.json", "fiel": "x"},
        "Other": {"file": "../test.json"}, ".hidden": {"file": "test.json"}}})");
    LogCapture log;
    SoundLibrary library(recipes(), cache(), 48000);
    EXPECT_TRUE(library.ClipNames().empty());
    const std::vector<std::string> errors = library.Errors();
    ASSERT_EQ(errors.size(), 4u);
    // The errors follow the sorted clip names, not the order in the text: "../Beep", ".hidden",
    // "Beep", "Other". Hence .hidden, written last, is at index 1.
    EXPECT_NE(errors[1].find("/clips/.hidden: a clip name is"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("/clips/Beep/fiel: unknown key"), std::string::npos) << errors[2];
    EXPECT_NE(errors[3].find("/clips/Other/file: must name a recipe file"), std::string::npos) << errors[3];
    EXPECT_EQ(library.Load("Beep"), nullptr);
    // This is where "../Beep" would land if it were joined to the cache folder.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Beep.wav"));
}

TEST_F(SoundCache, AnUnwritableCacheStillGivesTheSound) {
    Write(folder.Path() / "blocker", "a file where the cache folder should be");
    // A folder cannot be created beneath a regular file, so the cache fails whatever permissions
    // the test runs with.
    SoundLibrary library(recipes(), folder.Path() / "blocker" / "cache", 48000);
    EXPECT_NE(library.Load("Beep"), nullptr);
    EXPECT_NE(library.Load("Beep"), nullptr);
    // No file could be kept, so the second load has to render again.
    EXPECT_EQ(library.renderedCount(), 2);
}

TEST(WaveFile, KeepsSamplesToSixteenBitsAndRefusesAnotherRecipe) {
    TemporaryFolder folder("squadfall-audio");
    RenderedSound sound;
    sound.sampleRate = 48000;
    sound.channels = 2;
    // Six samples in two channels are three frames, and they include both ends of the range, 1 and
    // -1.
    sound.samples = {0.0f, 1.0f, -1.0f, 0.5f, -0.25f, 0.125f};
    const std::filesystem::path path = folder.Path() / "x.wav";
    ASSERT_TRUE(WriteWaveFile(path, sound, 77));
    WaveFileState state;
    const auto read = ReadWaveFile(path, 77, 48000, &state);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(state, WaveFileState::Fresh);
    EXPECT_EQ(read->channels, 2);
    ASSERT_EQ(read->samples.size(), sound.samples.size());
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        EXPECT_NEAR(read->samples[i], sound.samples[i], 1.0 / 32767);
    // A wrong key and a wrong rate both report Stale, which stays distinct from the Missing of an
    // absent file.
    EXPECT_FALSE(ReadWaveFile(path, 78, 48000, &state).has_value());
    EXPECT_EQ(state, WaveFileState::Stale);
    EXPECT_FALSE(ReadWaveFile(path, 77, 44100, &state).has_value());
    EXPECT_EQ(state, WaveFileState::Stale);
    EXPECT_FALSE(ReadWaveFile(folder.Path() / "none.wav", 77, 48000, &state).has_value());
    EXPECT_EQ(state, WaveFileState::Missing);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename(), "x.wav");  // no temporary file left
    }
}

}  // namespace
}  // namespace sf::test
