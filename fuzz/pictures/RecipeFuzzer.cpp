// Feeds arbitrary bytes to the picture index and recipe readers: they must never
// crash, every picture they keep must have a usable name and size, and small
// vector pictures must paint to exactly their size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pictures/PictureRecipeReader.h"
#include "platform/pictures/VectorPainter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sf::ReadPictureIndex(text, "fuzz");
    const sf::PictureRecipeFile file = sf::ReadPictureRecipes(text, "fuzz");
    if (!file.isParsed && !file.pictures.empty()) std::abort();
    for (const sf::PictureRecipe& recipe : file.pictures) {
        if (!sf::IsPictureName(recipe.name)) std::abort();
        if (recipe.width < 1 || recipe.width > 2048 || recipe.height < 1 || recipe.height > 2048)
            std::abort();
        if (recipe.kind != sf::PictureKind::Vector) {
            if (recipe.shapes.size() != 0 || !sf::IsPictureName(recipe.scene)) std::abort();
            continue;
        }
        if (recipe.shapes.empty()) std::abort();
        // Painting is bounded work only for small canvases with few shapes.
        if (recipe.width * recipe.height > 64 * 64 || recipe.shapes.size() > 16) continue;
        const sf::Picture picture = sf::PaintVectorPicture(recipe);
        if (!picture.isValid() || picture.width != recipe.width || picture.height != recipe.height)
            std::abort();
    }
    return 0;
}
