/*
 * Opens one font face per script and picks the face that each character is drawn with. Load tries
 * the candidate files in turn and pairs each FreeType face with a HarfBuzz font for shaping.
 * FaceFor then returns indexes into that list, and SetPixelSize takes the same indexes and keeps
 * both libraries at the same size. The list is never empty and starts with the Latin face, which
 * Load enforces, so index 0 can serve as the last resort.
 */
#include "client/FontLibrary.h"

#include <hb-ft.h>

#include "base/Log.h"

namespace sf {

// Within a script the files are in order of preference, the sans faces before the serif ones.
// Latin comes first because Load insists on it.
std::vector<FontFileChoice> FontLibrary::DefaultFontFiles() {
    const std::filesystem::path truetype = "/usr/share/fonts/truetype/noto";
    const std::filesystem::path opentype = "/usr/share/fonts/opentype/noto";
    return {
        {FontScript::Latin, {truetype / "NotoSans-Regular.ttf"}},
        {FontScript::Thai, {truetype / "NotoSansThai-Regular.ttf", truetype / "NotoSerifThai-Regular.ttf"}},
        {FontScript::Cjk, {opentype / "NotoSansCJK-Regular.ttc", opentype / "NotoSerifCJK-Regular.ttc"}}};
}

std::unique_ptr<FontLibrary> FontLibrary::Load(const std::vector<FontFileChoice>& files) {
    std::unique_ptr<FontLibrary> fonts(new FontLibrary());
    // On this and later failures the half-built object is destroyed, and its destructor frees what
    // was opened.
    if (FT_Init_FreeType(&fonts->library) != 0) {
        LogError("Fonts: FreeType does not start");
        return nullptr;
    }
    for (const FontFileChoice& choice : files) {
        FT_Face face = nullptr;
        for (const std::filesystem::path& path : choice.candidates) {
            // Face 0 of the CJK collection is the Japanese one; all of them cover kana, hangul and han.
            if (FT_New_Face(fonts->library, path.c_str(), 0, &face) == 0) break;
            // Cleared so that the test after the loop does not take a failed attempt for an open
            // face.
            face = nullptr;
        }
        if (!face) {
            const std::string wanted =
                choice.candidates.empty() ? "(none)" : choice.candidates.front().string();
            // Without Latin there is no face to fall back to, so loading fails; another missing
            // script costs only a warning.
            if (choice.script == FontScript::Latin) {
                LogError("Fonts: cannot open " + wanted + "; install fonts-noto-core");
                return nullptr;
            }
            LogWarning("Fonts: cannot open " + wanted + "; its text falls back to the other faces");
            continue;
        }
        // The size is set before the HarfBuzz font is made, because that font takes its scale from
        // the face. The 16 stored below has to match, or SetPixelSize would skip a change that is
        // needed.
        FT_Set_Pixel_Sizes(face, 0, 16);
        fonts->faces.push_back({choice.script, face, hb_ft_font_create_referenced(face), 16});
    }
    // Also refuses a list in which another script was given before Latin.
    if (fonts->faces.empty() || fonts->faces.front().script != FontScript::Latin) {
        LogError("Fonts: no Latin face was given");
        return nullptr;
    }
    return fonts;
}

// The HarfBuzz font holds its own reference to the face, so both are released, and the library
// goes last because the faces belong to it.
FontLibrary::~FontLibrary() {
    for (FontFace& face : faces) {
        hb_font_destroy(face.font);
        FT_Done_Face(face.face);
    }
    if (library) FT_Done_FreeType(library);
}

// Sorts by code point range: U+0E01 is Thai and U+AC00 is Cjk. Whatever is in neither group, Greek
// and Cyrillic included, counts as Latin.
FontScript FontLibrary::ScriptOf(char32_t c) {
    if (c >= 0x0E00 && c <= 0x0E7F) return FontScript::Thai;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
        (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF))
        return FontScript::Cjk;
    return FontScript::Latin;
}

// U+0E32 and U+0E33 are left out of the Thai range because they are vowels that take up their own
// space.
bool FontLibrary::IsCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0x0E31 && c <= 0x0E3A && c != 0x0E32 && c != 0x0E33) || (c >= 0x0E47 && c <= 0x0E4E);
}

// Pass the face of the character before, or a negative number at the start of a text. A face of
// the character's own script is preferred, then the first face that has a glyph for it.
int FontLibrary::FaceFor(char32_t character, int previous) const {
    // Marks and spaces stay with the text before them, even if that face has no glyph for them. A
    // mark in another face would be shaped apart from its base letter and could not be placed on
    // it.
    if (previous >= 0 && (IsCombiningMark(character) || character == ' ')) return previous;
    const FontScript script = ScriptOf(character);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].script == script && FT_Get_Char_Index(faces[i].face, character) != 0)
            return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (FT_Get_Char_Index(faces[i].face, character) != 0) return static_cast<int>(i);
    }
    return previous >= 0 ? previous : 0;  // drawn as the missing-glyph box of the face in use
}

// The index must come from FaceFor or otherwise be within the list, as it is not checked.
void FontLibrary::SetPixelSize(std::size_t index, int pixelSize) {
    FontFace& chosen = faces[index];
    if (chosen.pixelSize == pixelSize) return;
    FT_Set_Pixel_Sizes(chosen.face, 0, static_cast<FT_UInt>(pixelSize));
    // HarfBuzz keeps its own copy of the scale and has to be told, or it would go on measuring
    // text at the old size.
    hb_ft_font_changed(chosen.font);
    chosen.pixelSize = pixelSize;
}

}  // namespace sf
