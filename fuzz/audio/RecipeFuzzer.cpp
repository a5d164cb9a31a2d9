// Feeds arbitrary bytes to the sound recipe reader: it must never crash, every
// clip it keeps must hold values in range, and short clips must render to finite
// samples of their length within full scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/audio/SoundRecipeReader.h"
#include "platform/audio/SoundSynthesizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sf::SoundRecipeFile file = sf::ReadSoundRecipes(text, "fuzz");
    if (!file.isParsed && !file.clips.empty()) std::abort();
    for (const sf::SoundRecipe& recipe : file.clips) {
        if (!(recipe.seconds >= 0.01 && recipe.seconds <= 120) || recipe.layers.empty()) std::abort();
        if (recipe.channels != 1 && recipe.channels != 2) std::abort();
        std::size_t notes = 0;
        for (const sf::SoundLayer& layer : recipe.layers) notes += layer.notes.size() + layer.repeat.count;
        // Rendering is bounded work only for short clips with few events.
        if (recipe.seconds > 0.5 || notes > 64) continue;
        const sf::RenderedSound sound = sf::RenderSound(recipe, 8000);
        if (sound.frames() != static_cast<std::size_t>(std::llround(recipe.seconds * 8000))) std::abort();
        for (const float sample : sound.samples) {
            if (!std::isfinite(sample) || std::fabs(sample) > 1) std::abort();
        }
    }
    return 0;
}
