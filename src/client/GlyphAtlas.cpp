/*
 * Packs glyph bitmaps left to right on shelves in a CPU buffer and mirrors that buffer in a GL
 * texture. Find writes pixels and raises isDirty; Bind uploads and lowers it. Only Bind and the
 * destructor touch OpenGL, so glyphs can be found and measured without a context, but Bind must
 * follow the Finds whose glyphs are to be drawn.
 */
#include "client/GlyphAtlas.h"

#include "client/FontLibrary.h"
#include "base/Log.h"

namespace sf {
namespace {

// The free texel keeps linear filtering at a glyph's edge from picking up its neighbour.
constexpr int kPadding = 1;
// Sampling at kSolidTexel, 1.0, falls between texels 0 and 1; linear filtering blends the two, and
// both are 255.
constexpr int kSolidBlock = 3;  // texels 0..2 of the first rows are solid

}  // namespace

GlyphAtlas::GlyphAtlas(FontLibrary& fonts) : fonts(fonts) { Clear(); }

GlyphAtlas::~GlyphAtlas() {
    if (texture != 0) glDeleteTextures(1, &texture);
}

// Forgets the glyphs, so pointers from earlier Finds end here. The first shelf resumes at x = 4,
// past the block and its padding; the texture object is kept and refilled by the next Bind.
void GlyphAtlas::Clear() {
    coverage.assign(static_cast<std::size_t>(kSize) * kSize, 0);
    for (int y = 0; y < kSolidBlock; ++y) {
        for (int x = 0; x < kSolidBlock; ++x) coverage[static_cast<std::size_t>(y) * kSize + x] = 255;
    }
    glyphs.clear();
    shelfX = kSolidBlock + kPadding;
    shelfY = 0;
    shelfHeight = kSolidBlock;
    isDirty = true;
}

// Size is part of the key, so one glyph at two sizes takes two places. The pointer holds until the
// next Clear, since adding to a map does not move its entries.
const AtlasGlyph* GlyphAtlas::Find(int face, unsigned glyph, int pixelSize) {
    if (face < 0 || static_cast<std::size_t>(face) >= fonts.faceCount()) return nullptr;
    const auto key = std::make_tuple(face, glyph, pixelSize);
    if (const auto found = glyphs.find(key); found != glyphs.end()) return &found->second;

    // Must precede the load: the face is shared and may still be set to another glyph's size.
    fonts.SetPixelSize(static_cast<std::size_t>(face), pixelSize);
    FT_Face ftFace = fonts.face(static_cast<std::size_t>(face)).face;
    if (FT_Load_Glyph(ftFace, glyph, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_Bitmap& bitmap = ftFace->glyph->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width + kPadding > kSize || height + kPadding > kSize) return nullptr;
    // At shelfX 1000 a glyph 30 wide would need 1031 of 1024 texels, so it opens a new shelf below
    // the tallest glyph of this one.
    if (shelfX + width + kPadding > kSize) {
        shelfX = 0;
        shelfY += shelfHeight + kPadding;
        shelfHeight = 0;
    }
    if (shelfY + height + kPadding > kSize) {
        LogWarning("Glyph atlas full; starting it over");
        Clear();
        return Find(face, glyph, pixelSize);
    }
    AtlasGlyph placed{shelfX,
                      shelfY,
                      width,
                      height,
                      static_cast<float>(ftFace->glyph->bitmap_left),
                      static_cast<float>(ftFace->glyph->bitmap_top)};
    // One-bit bitmaps hold eight texels a byte, leftmost in the highest bit: column 10 is bit 5 of
    // byte 1, widened to 0 or 255. An empty bitmap, such as a space, copies nothing but is still
    // cached.
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned char value =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                    ? ((bitmap.buffer[row * bitmap.pitch + column / 8] >> (7 - column % 8)) & 1) * 255
                    : bitmap.buffer[row * bitmap.pitch + column];
            coverage[static_cast<std::size_t>(shelfY + row) * kSize + shelfX + column] = value;
        }
    }
    shelfX += width + kPadding;
    shelfHeight = std::max(shelfHeight, height);
    isDirty = true;
    return &glyphs.emplace(key, placed).first->second;
}

// Counts values from 128 up. The glyph must come from the atlas as it is now, as its position is
// read from the current buffer.
int GlyphAtlas::CoveredTexels(const AtlasGlyph& glyph) const {
    int covered = 0;
    for (int row = 0; row < glyph.height; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            covered += coverage[static_cast<std::size_t>(glyph.y + row) * kSize + glyph.x + column] > 127;
        }
    }
    return covered;
}

void GlyphAtlas::Bind() {
    if (texture == 0) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The first upload already carries the whole buffer, so the flag is lowered to skip the
        // second one below.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
        isDirty = false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // However many glyphs were added since the last Bind, they cost one upload.
    if (isDirty) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
        isDirty = false;
    }
}

}  // namespace sf
