// Turns UTF-8 text into positioned glyphs: splits it into runs of one face
// (FontLibrary::FaceFor), shapes each run with HarfBuzz inside the whole
// paragraph's context (so Thai marks stack and Vietnamese accents sit right),
// and breaks lines at '\n' and, past maxWidth, at the last space, or at any
// character boundary in text written without spaces (Thai, Japanese, Chinese).
// Positions are pixels from the line's start on its baseline, y up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class FontLibrary;

struct ShapedGlyph {
    int face = 0;
    unsigned glyph = 0;
    float x = 0;
    float y = 0;
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0;
};

struct ShapedText {
    std::vector<ShapedLine> lines;
    float ascent = 0;      // baseline of the first line below the top
    float lineHeight = 0;  // baseline to baseline
    float width() const;
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

// Code points of UTF-8 text with the byte each starts at; a malformed byte
// reads as U+FFFD, so no input stops the decoding.
struct DecodedCharacter {
    char32_t character;
    std::size_t byte;
};
std::vector<DecodedCharacter> DecodeUtf8(std::string_view text);

class TextShaper {
public:
    explicit TextShaper(FontLibrary& fonts) : fonts(fonts) {}
    // maxWidth <= 0: no wrapping.
    ShapedText Shape(std::string_view text, int pixelSize, float maxWidth);

private:
    struct Cluster {
        std::vector<ShapedGlyph> glyphs;  // x relative to the cluster's start
        float advance = 0;
        bool isSpace = false;
        bool canBreakBefore = false;
    };
    std::vector<Cluster> ShapeParagraph(std::string_view paragraph, int pixelSize);

    FontLibrary& fonts;
};

}  // namespace sf
