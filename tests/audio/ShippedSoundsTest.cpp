// Every shipped recipe renders to a clip worth hearing, and the families sound
// like themselves: weapons differ in spectrum, voices differ and female voices
// sit higher than male ones.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "AudioTestSupport.h"
#include "TemporaryFolder.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundRecipeReader.h"
#include "base/Log.h"

namespace sf::test {
namespace {

// Renders the whole library once for the suite and keeps the results in static members, because
// rendering for every test would repeat the slow part. The tests only read them.
class ShippedSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cache = new TemporaryFolder("squadfall-audio");
        // The cache is a new temporary folder, so clips are rendered by the current code and not
        // taken from an earlier run. The rate of 48000 is also assumed by the length check and the
        // footstep windows below.
        library = new SoundLibrary(SoundLibrary::DefaultRecipeFolder(), cache->Path(), 48000);
        const auto began = std::chrono::steady_clock::now();
        // A clip that fails to load is stored as a null pointer, so the tests can report it by
        // name.
        for (const std::string& name : library->ClipNames()) (*sounds)[name] = library->Load(name);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("Rendered %zu clips in %.2f s\n", sounds->size(), seconds);
    }
    static void TearDownTestSuite() {
        // The library goes first, since it was given the cache folder's path.
        delete library;
        delete cache;
        // The map is only emptied, not deleted: it is created by the static initialiser, not by
        // the suite's setup, so the pointer must stay valid.
        sounds->clear();
    }
    static const RenderedSound& Sound(const std::string& name) {
        const auto found = sounds->find(name);
        if (found == sounds->end() || !found->second) {
            // Records a failure but still returns an empty sound. The function returns a
            // reference, so it needs an object that outlives the call.
            ADD_FAILURE() << "no clip " << name;
            static const RenderedSound empty;
            return empty;
        }
        return *found->second;
    }

    static inline TemporaryFolder* cache = nullptr;
    static inline SoundLibrary* library = nullptr;
    static inline std::map<std::string, std::shared_ptr<const RenderedSound>>* sounds =
        new std::map<std::string, std::shared_ptr<const RenderedSound>>();
};

TEST_F(ShippedSounds, EveryClipRendersAudibleAtItsLengthWithinFullScale) {
    EXPECT_TRUE(library->Errors().empty()) << library->Errors().front();
    ASSERT_GE(sounds->size(), 40u);
    for (const auto& [name, sound] : *sounds) {
        SCOPED_TRACE(name);
        ASSERT_NE(sound, nullptr);
        const auto recipe = library->Recipe(name);
        ASSERT_NE(recipe, nullptr);
        // The length is rounded to the nearest frame: a 0.5 s recipe must give 24000.
        EXPECT_EQ(sound->frames(), static_cast<std::size_t>(std::llround(recipe->seconds * 48000)));
        EXPECT_EQ(sound->channels, recipe->channels);
        bool isFinite = true;
        float peak = 0;
        for (const float sample : sound->samples) {
            // Checked apart from the peak, because a NaN compares false and std::max would pass
            // over it, leaving the peak looking normal.
            isFinite = isFinite && std::isfinite(sample);
            peak = std::max(peak, std::fabs(sample));
        }
        EXPECT_TRUE(isFinite);
        EXPECT_LE(peak, 1.0f);
        // A sample cut off at full scale would still pass the peak check, so the renderer's own
        // count of clipped samples is tested too.
        EXPECT_EQ(sound->clippedSamples, 0u);
        EXPECT_GT(Rms(*sound), 0.01) << "too quiet to hear";
    }
}

TEST_F(ShippedSounds, IndexNamesEveryRecipeClipAndTheFamiliesTheGameNeeds) {
    std::set<std::string> inFiles;
    for (const auto& entry : std::filesystem::directory_iterator(SoundLibrary::DefaultRecipeFolder())) {
        // The index is the list under test, so it is not read as a recipe file.
        if (entry.path().extension() != ".json" || entry.path().filename() == "index.json") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const SoundRecipeFile file = ReadSoundRecipes(text, entry.path().string());
        EXPECT_TRUE(file.errors.empty()) << file.errors.front();
        for (const SoundRecipe& recipe : file.clips) inFiles.insert(recipe.name);
    }
    const std::vector<std::string> indexed = library->ClipNames();
    // Comparing sets finds a mismatch either way: a clip in a file but not in the index, or an
    // indexed name that no file holds. The order does not matter.
    EXPECT_EQ(inFiles, std::set<std::string>(indexed.begin(), indexed.end()));

    std::vector<std::string> needed = {"Shot_Rifle",  "Shot_Shotgun",  "Shot_Sniper",   "Melee_Swing",
                                       "Melee_Hit",   "Reload_Rifle",  "Empty_Click",   "Explosion_Grenade",
                                       "Click",       "Reward",        "Coin_Earn",     "Music_Home",
                                       "Music_Match", "Music_Zombies", "Death_Female_1"};
    for (int i = 1; i <= 6; ++i) needed.push_back("Death_Male_" + std::to_string(i));
    // Clip names are built from these words, so the spelling must match the recipes exactly.
    for (const char* surface : {"Ground", "Wood", "Metal", "Brick", "Glass", "Sand", "Rubby"}) {
        needed.push_back(std::string("Footstep_") + surface);
        needed.push_back(std::string("BulletHit_") + surface);
    }
    for (const std::string& name : needed) EXPECT_TRUE(sounds->count(name)) << name;
}

TEST_F(ShippedSounds, WeaponsDifferInSpectrum) {
    const std::vector<std::string> weapons = {"Shot_Rifle", "Shot_SMG", "Shot_Shotgun", "Shot_Sniper"};
    std::map<std::string, std::vector<double>> profiles;
    for (const std::string& name : weapons) profiles[name] = BandShares(Sound(name));
    for (std::size_t a = 0; a < weapons.size(); ++a) {
        // Starting at a + 1 compares each pair once and no weapon with itself: four weapons give
        // six pairs.
        for (std::size_t b = a + 1; b < weapons.size(); ++b) {
            const double distance = ProfileDistance(profiles[weapons[a]], profiles[weapons[b]]);
            std::printf("%s / %s: %.1f dB apart\n", weapons[a].c_str(), weapons[b].c_str(), distance);
            // The distance is a mean over eight bands, so 2 dB means 16 dB of difference in total.
            // Shares ignore loudness, so a weapon that is merely louder does not pass.
            EXPECT_GT(distance, 2.0) << weapons[a] << " and " << weapons[b]
                                     << " have nearly the same spectrum";
        }
    }
}

TEST_F(ShippedSounds, DeathVoicesAreDistinctAndFemaleVoicesSitHigher) {
    std::vector<double> malePitches;
    std::vector<std::vector<double>> profiles;
    for (int i = 1; i <= 6; ++i) {
        const RenderedSound& sound = Sound("Death_Male_" + std::to_string(i));
        malePitches.push_back(Pitch(sound));
        std::printf("Death_Male_%d: %.0f Hz\n", i, malePitches.back());
        // The ninth band starts at 16 kHz, above the eight used for the weapons.
        profiles.push_back(BandShares(sound, 9));
        // A plain pitch tracker may land an octave off on a single clip; the median below may not.
        EXPECT_GT(malePitches.back(), 55) << i;
    }
    for (std::size_t a = 0; a < profiles.size(); ++a) {
        for (std::size_t b = a + 1; b < profiles.size(); ++b) {
            // One clear difference is enough for a pair: the spectrum, the pitch by more than 8
            // Hz, or the length.
            const bool differs = ProfileDistance(profiles[a], profiles[b]) > 1.0 ||
                                 std::fabs(malePitches[a] - malePitches[b]) > 8 ||
                                 Sound("Death_Male_" + std::to_string(a + 1)).frames() !=
                                     Sound("Death_Male_" + std::to_string(b + 1)).frames();
            EXPECT_TRUE(differs) << "male voices " << a + 1 << " and " << b + 1;
        }
    }
    std::vector<double> sorted = malePitches;
    std::sort(sorted.begin(), sorted.end());
    // With six pitches this takes the fourth, the upper of the two middle values. One or two
    // readings an octave off cannot push it far.
    EXPECT_GT(sorted[sorted.size() / 2], 80);
    EXPECT_LT(sorted[sorted.size() / 2], 180);
    for (const char* female : {"Death_Female_1", "Death_Female_2"}) {
        const double pitch = Pitch(Sound(female));
        std::printf("%s: %.0f Hz\n", female, pitch);
        // For a male median of 120 Hz the female voice must lie above 180 Hz.
        EXPECT_GT(pitch, 1.5 * sorted[sorted.size() / 2]) << female << " at " << pitch << " Hz";
    }
}

TEST_F(ShippedSounds, FootstepsAreShortHitsInALoop) {
    for (const char* surface : {"Ground", "Wood", "Metal", "Brick", "Glass", "Sand", "Rubby"}) {
        SCOPED_TRACE(surface);
        const RenderedSound& sound = Sound(std::string("Footstep_") + surface);
        // Share of 10 ms windows above a tenth of the peak: steps are brief, the rest near silence.
        const std::vector<double> mono = Mono(sound);
        // 10 ms at 48 kHz.
        const std::size_t window = 480;
        double peak = 0;
        for (const double sample : mono) peak = std::max(peak, std::fabs(sample));
        int loud = 0, windows = 0;
        for (std::size_t start = 0; start + window <= mono.size(); start += window, ++windows) {
            double top = 0;
            for (std::size_t i = start; i < start + window; ++i) top = std::max(top, std::fabs(mono[i]));
            // The threshold follows the clip's own peak, so quiet and loud surfaces are judged
            // alike.
            if (top > peak * 0.1) ++loud;
        }
        // In a clip of one second there are 100 windows, of which at most 49 may be loud.
        EXPECT_LT(static_cast<double>(loud) / windows, 0.5);
        // The lower limit rejects a clip that is silent apart from a single very short spike,
        // which would fill only a window or two.
        EXPECT_GE(loud, 4);
    }
}

}  // namespace
}  // namespace sf::test
