// Text from outside (player names, chat, cloud records) shaped and rasterised
// as a label would be: decoding, face choice, shaping, wrapping and the glyph
// atlas must take any bytes. The first byte picks the size, the second the
// wrap width.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "client/FontLibrary.h"
#include "client/GlyphAtlas.h"
#include "client/TextShaper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<sf::FontLibrary> fonts = sf::FontLibrary::Load();
    static sf::GlyphAtlas atlas(*fonts);
    if (!fonts || size < 2) return 0;
    const int pixelSize = 4 + data[0] % 96;
    const float maxWidth = static_cast<float>(data[1]) * 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    sf::TextShaper shaper(*fonts);
    const sf::ShapedText shaped = shaper.Shape(text, pixelSize, maxWidth);
    for (const sf::ShapedLine& line : shaped.lines) {
        for (const sf::ShapedGlyph& glyph : line.glyphs) atlas.Find(glyph.face, glyph.glyph, pixelSize);
    }
    return 0;
}
