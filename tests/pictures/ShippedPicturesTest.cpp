// Every shipped recipe reads without an error, and every vector picture paints
// something: enough covered pixels and more than one colour. Set
// SQUADFALL_PICTURES_OUT to a folder to keep them as raw RGBA files for a look.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <set>

#include "TemporaryFolder.h"
#include "platform/pictures/PictureLibrary.h"

namespace sf::test {
namespace {

// The comparison below is strict, so a 100 by 100 picture needs at least 301 covered pixels to
// pass.
constexpr double kMinimumCoverage = 0.03;

TEST(ShippedPictures, EveryVectorPictureIsDrawn) {
    TemporaryFolder cache{"squadfall-pictures"};
    PictureLibrary library(PictureLibrary::DefaultRecipeFolder(), PictureLibrary::DefaultResourceRoot(),
                           cache.Path());
    for (const std::string& error : library.Errors()) ADD_FAILURE() << error;
    int vectors = 0;
    const auto began = std::chrono::steady_clock::now();
    for (const std::string& name : library.Names()) {
        if (library.Recipe(name)->kind != PictureKind::Vector) continue;
        ++vectors;
        const auto picture = library.Load(name);
        // A fatal check, because the pixel loop dereferences the picture. One failed load
        // therefore ends the whole test.
        ASSERT_NE(picture, nullptr) << name;
        std::size_t covered = 0;
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < picture->pixels.size(); i += 4) {
            // Pixels with an alpha below 16 are too faint to count as painted.
            if (picture->pixels[i + 3] < 16) continue;
            ++covered;
            // Keeps the top four bits of each channel, so faint shading is not taken for a second
            // colour: 0x80 and 0x8F both give 8.
            colours.insert(static_cast<std::uint32_t>(picture->pixels[i] >> 4) << 8 |
                           static_cast<std::uint32_t>(picture->pixels[i + 1] >> 4) << 4 |
                           (picture->pixels[i + 2] >> 4));
        }
        const double coverage = static_cast<double>(covered) / (picture->width * picture->height);
        EXPECT_GT(coverage, kMinimumCoverage) << name << " is nearly empty";
        // With at least about 2% left uncovered, the background counts as a second colour. A
        // one-colour icon at coverage 0.5 scores 1 + 1 and passes; at full coverage it scores 1
        // and fails.
        EXPECT_GT(colours.size() + (coverage < 0.98 ? 1 : 0), 1u) << name << " is one flat colour";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << "  " << vectors << " vector pictures painted in " << seconds << " s\n";
    EXPECT_GE(vectors, 40);
    for (int mission = 1; mission <= 30; ++mission)
        EXPECT_NE(library.Recipe("DailyMissionIcon/" + std::to_string(mission)), nullptr) << mission;
}

}  // namespace
}  // namespace sf::test
