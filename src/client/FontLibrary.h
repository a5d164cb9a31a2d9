// The faces every label is drawn with, one per writing system the game's
// twelve languages need: Noto Sans (Latin with Vietnamese marks, Cyrillic),
// Noto Sans Thai and Noto Sans CJK (Japanese, Korean, Chinese), from the
// Debian font packages fonts-noto-core and fonts-noto-cjk. FaceFor picks the
// face for a character: its own script's face when that face has it, else the
// first face that does. Marks that combine with the character before them keep
// that character's face, so Vietnamese and Thai clusters are never split.
#pragma once

#include <ft2build.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include FT_FREETYPE_H
#include <hb.h>

namespace sf {

enum class FontScript { Latin, Thai, Cjk };

struct FontFace {
    FontScript script = FontScript::Latin;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;  // HarfBuzz view of the same face
    int pixelSize = 0;          // the size the face is set to now
};

struct FontFileChoice {
    FontScript script;
    std::vector<std::filesystem::path> candidates;  // the first that opens is used
};

class FontLibrary {
public:
    // The Debian paths of the three Noto faces.
    static std::vector<FontFileChoice> DefaultFontFiles();
    // Null (after a logged error) when not even the Latin face opens; a
    // missing Thai or CJK face is a logged warning and its text falls back.
    static std::unique_ptr<FontLibrary> Load(const std::vector<FontFileChoice>& files = DefaultFontFiles());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    std::size_t faceCount() const { return faces.size(); }
    FontFace& face(std::size_t index) { return faces[index]; }
    // Index of the face for this character; `previous` is the face of the character before (or -1).
    int FaceFor(char32_t character, int previous) const;
    // Sets the face's pixel size (FreeType and HarfBuzz both) when it differs.
    void SetPixelSize(std::size_t index, int pixelSize);

    static FontScript ScriptOf(char32_t character);
    static bool IsCombiningMark(char32_t character);

private:
    FontLibrary() = default;
    FT_Library library = nullptr;
    std::vector<FontFace> faces;
};

}  // namespace sf
