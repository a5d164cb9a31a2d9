// Reads the picture index and recipe files of data/Pictures (the format is
// described at the top of PictureRecipeReader.cpp). A recipe that cannot be
// read is refused with its file and JSON path; the rest of its file is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pictures/PictureRecipe.h"

namespace sf {

struct PictureIndex {
    std::vector<std::string> files;  // recipe files in the index's folder
    std::vector<std::string> errors;
};

struct PictureRecipeFile {
    bool isParsed = false;  // false when the text is not a JSON object
    std::vector<PictureRecipe> pictures;
    std::vector<std::string> errors;  // "<file>: <JSON path>: <what is wrong>"
};

PictureIndex ReadPictureIndex(std::string_view text, const std::string& file);
PictureRecipeFile ReadPictureRecipes(std::string_view text, const std::string& file);

// Whether a picture name is usable as a sprite name and a cache path:
// segments of letters, digits, "_", "-" and "." split by "/", none starting with ".".
bool IsPictureName(std::string_view name);

}  // namespace sf
