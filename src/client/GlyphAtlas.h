// One 8-bit coverage texture holding every glyph drawn so far, rasterised by
// FreeType on first use and packed in shelves, plus a small solid block that
// untextured quads sample. When the texture is full it starts over empty (the
// glyphs still needed come back on their next use). The pixels live on the
// CPU too, so the texture is only uploaded when a new glyph arrived.
#pragma once

#include <GL/glcorearb.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace sf {

class FontLibrary;

struct AtlasGlyph {
    int x = 0, y = 0, width = 0, height = 0;  // texels in the atlas
    float left = 0, top = 0;                  // bitmap offset from the pen, pixels (top is up)
};

class GlyphAtlas {
public:
    static constexpr int kSize = 1024;

    explicit GlyphAtlas(FontLibrary& fonts);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph at this size, rasterised and packed when new; null when it cannot be drawn.
    const AtlasGlyph* Find(int face, unsigned glyph, int pixelSize);
    // Texel coordinates of the solid block's centre.
    static constexpr float kSolidTexel = 1.0f;

    // Uploads new pixels (a current GL context is needed) and binds the texture.
    void Bind();
    const std::vector<std::uint8_t>& pixels() const { return coverage; }
    // Covered texels (above half) of one packed glyph.
    int CoveredTexels(const AtlasGlyph& glyph) const;
    std::size_t glyphCount() const { return glyphs.size(); }

private:
    void Clear();

    FontLibrary& fonts;
    std::vector<std::uint8_t> coverage;
    std::map<std::tuple<int, unsigned, int>, AtlasGlyph> glyphs;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    bool isDirty = true;
    GLuint texture = 0;
};

}  // namespace sf
