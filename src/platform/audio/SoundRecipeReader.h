// Reads a recipe file (JSON, format described in SoundRecipeReader.cpp) into
// sound recipes. A clip with any error is refused and named in the errors with
// the file and its JSON path; a file that is not JSON is refused whole with its
// line and column. Every error is also written to the log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/SoundRecipe.h"

namespace sf {

struct SoundRecipeFile {
    bool isParsed = false;           // the text is a JSON object of the recipe format
    std::vector<SoundRecipe> clips;  // the clips read without error, in name order
    std::vector<std::string>
        errors;  // "origin: /clips/Shot/layers/0/wave: ...", or "origin:line:column: ..."
};

SoundRecipeFile ReadSoundRecipes(std::string_view text, std::string_view origin);

// The frequency of a note name such as "A4" (440 Hz), "C#3" or "Bb2"; 0 when it is not one.
double NoteFrequency(std::string_view name);

}  // namespace sf
