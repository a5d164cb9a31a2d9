/*
 * Lays out text in two stages. Shape cuts it at newlines and hands each paragraph to
 * ShapeParagraph, which returns clusters: glyph groups that must not be split, each with its
 * advance and its break rules. Shape then fills lines from those clusters without shaping again,
 * turning cluster positions into line positions. DecodeUtf8 supplies the characters that pick the
 * faces, and their byte offsets tie HarfBuzz's output back to the text. Shaping changes the pixel
 * size of faces in the shared FontLibrary.
 */
#include "client/TextShaper.h"

#include <algorithm>
#include <map>

#include "client/FontLibrary.h"

namespace sf {

float ShapedText::width() const {
    float widest = 0;
    for (const ShapedLine& line : lines) widest = std::max(widest, line.width);
    return widest;
}

// Reads the sequence length from the lead byte, then appends six bits per continuation byte: C3 A9
// gives 3, then 3 << 6 | 0x29 = U+00E9. A stray continuation byte gets length 0 and so counts as
// malformed.
std::vector<DecodedCharacter> DecodeUtf8(std::string_view text) {
    std::vector<DecodedCharacter> decoded;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        char32_t character = length == 1   ? lead
                             : length == 2 ? lead & 0x1F
                             : length == 3 ? lead & 0x0F
                                           : lead & 0x07;
        // Checked before the loop so that a sequence cut off by the end of the text is never read
        // past it.
        bool isValid = length > 0 && at + length <= text.size();
        for (int i = 1; isValid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            isValid = (next & 0xC0) == 0x80;
            character = (character << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (isValid && (character < kSmallest[length] || character > 0x10FFFF ||
                        (character >= 0xD800 && character <= 0xDFFF)))
            isValid = false;
        decoded.push_back({isValid ? character : U'\uFFFD', at});
        // After a malformed sequence only one byte is skipped, so a good character right behind it
        // is still found. The overlong pair C0 80 therefore yields two U+FFFD, at bytes 0 and 1.
        at += isValid ? length : 1;
    }
    return decoded;
}

namespace {

// Whatever ScriptOf does not class as Latin may start a new line without a space before it.
bool IsWrittenWithoutSpaces(char32_t character) {
    return FontLibrary::ScriptOf(character) != FontScript::Latin;
}

}  // namespace

std::vector<TextShaper::Cluster> TextShaper::ShapeParagraph(std::string_view paragraph, int pixelSize) {
    const std::vector<DecodedCharacter> characters = DecodeUtf8(paragraph);
    std::vector<Cluster> clusters;
    std::size_t runStart = 0;
    while (runStart < characters.size()) {
        // A run's first character chooses the face, and the run goes on while FaceFor, given that
        // face, answers with it again. A run holds at least one character, so the loop always
        // advances.
        const int face = fonts.FaceFor(characters[runStart].character, -1);
        std::size_t runEnd = runStart + 1;
        while (runEnd < characters.size() && fonts.FaceFor(characters[runEnd].character, face) == face)
            ++runEnd;
        const std::size_t byteStart = characters[runStart].byte;
        const std::size_t byteEnd = runEnd < characters.size() ? characters[runEnd].byte : paragraph.size();

        fonts.SetPixelSize(static_cast<std::size_t>(face), pixelSize);
        hb_buffer_t* buffer = hb_buffer_create();
        // The whole paragraph is passed with the run's range, so HarfBuzz sees the neighbouring
        // text and reports clusters as byte offsets into the paragraph, not into the run.
        hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()),
                           static_cast<unsigned>(byteStart), static_cast<int>(byteEnd - byteStart));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(fonts.face(static_cast<std::size_t>(face)).font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // Glyphs of one cluster (one base and its marks) stay together on a line.
        std::map<unsigned, std::size_t> clusterAt;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned byte = infos[i].cluster;
            auto found = clusterAt.find(byte);
            // The map stores indices, not pointers, because clusters may reallocate as it grows.
            if (found == clusterAt.end()) {
                found = clusterAt.emplace(byte, clusters.size()).first;
                Cluster& cluster = clusters.emplace_back();
                // Characters are sorted by byte, so a binary search finds the one that starts the
                // cluster.
                const auto character = std::lower_bound(
                    characters.begin(), characters.end(), byte,
                    [](const DecodedCharacter& entry, std::size_t value) { return entry.byte < value; });
                const char32_t first = character != characters.end() ? character->character : U' ';
                cluster.isSpace = first == U' ' || first == U'\t';
                cluster.canBreakBefore = IsWrittenWithoutSpaces(first);
            }
            Cluster& cluster = clusters[found->second];
            // HarfBuzz positions are in 1/64 pixel. The advance summed so far is the glyph's pen
            // position within the cluster, so it is added before this glyph's own advance is
            // counted.
            cluster.glyphs.push_back({face, infos[i].codepoint,
                                      cluster.advance + positions[i].x_offset / 64.0f,
                                      positions[i].y_offset / 64.0f});
            cluster.advance += positions[i].x_advance / 64.0f;
        }
        hb_buffer_destroy(buffer);
        runStart = runEnd;
    }
    return clusters;
}

ShapedText TextShaper::Shape(std::string_view text, int pixelSize, float maxWidth) {
    ShapedText shaped;
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Face 0 sets the ascent and line height of the whole text, whichever faces its runs use. It
    // must be sized before its metrics are read.
    fonts.SetPixelSize(0, pixelSize);
    const FT_Size_Metrics& metrics = fonts.face(0).face->size->metrics;
    shaped.ascent = static_cast<float>(metrics.ascender) / 64.0f;
    shaped.lineHeight = std::max(static_cast<float>(metrics.height) / 64.0f, pixelSize * 1.2f);

    std::size_t paragraphStart = 0;
    // The <= lets an empty last paragraph through: "a\n" gives two lines, and empty text gives one
    // line without glyphs.
    while (paragraphStart <= text.size()) {
        const std::size_t newline = text.find('\n', paragraphStart);
        const std::size_t paragraphEnd = newline == std::string_view::npos ? text.size() : newline;
        const std::vector<Cluster> clusters =
            ShapeParagraph(text.substr(paragraphStart, paragraphEnd - paragraphStart), pixelSize);

        std::size_t lineStart = 0;
        while (true) {
            // Greedy: take clusters while they fit; break at the last chance before the overflow.
            float width = 0;
            std::size_t lineEnd = lineStart;
            std::size_t lastBreak = lineStart;
            while (lineEnd < clusters.size()) {
                const Cluster& cluster = clusters[lineEnd];
                // The break is noted before the overflow test, so a cluster that does not fit can
                // itself be the break. Spaces never overflow, and a line's first cluster is always
                // taken, so even a tiny maxWidth makes progress.
                if (lineEnd > lineStart && (cluster.isSpace || cluster.canBreakBefore)) lastBreak = lineEnd;
                if (maxWidth > 0 && lineEnd > lineStart && !cluster.isSpace &&
                    width + cluster.advance > maxWidth)
                    break;
                width += cluster.advance;
                ++lineEnd;
            }
            // With advances of 10 and maxWidth 55, "aa bb cc" overflows at the first c, and the
            // line goes back to the space before it, giving "aa bb" with width 50. A word with no
            // break inside is cut where it overflowed.
            if (lineEnd < clusters.size() && lastBreak > lineStart) lineEnd = lastBreak;
            ShapedLine& line = shaped.lines.emplace_back();
            float pen = 0;
            for (std::size_t i = lineStart; i < lineEnd; ++i) {
                // The glyph is copied, since its x changes from cluster-relative to line-relative.
                for (ShapedGlyph glyph : clusters[i].glyphs) {
                    glyph.x += pen;
                    line.glyphs.push_back(glyph);
                }
                pen += clusters[i].advance;
            }
            // Spaces at a line's end take no room.
            float trailing = 0;
            // The comparison uses i before the decrement, so the index stays within the line even
            // when lineStart is 0.
            for (std::size_t i = lineEnd; i-- > lineStart && clusters[i].isSpace;)
                trailing += clusters[i].advance;
            line.width = pen - trailing;
            // Spaces at a break are dropped, so a wrapped line starts with visible text, and
            // spaces left at the paragraph's end add no blank line.
            lineStart = lineEnd;
            while (lineStart < clusters.size() && clusters[lineStart].isSpace) ++lineStart;
            if (lineStart >= clusters.size()) break;
        }
        if (newline == std::string_view::npos) break;
        paragraphStart = newline + 1;
    }
    return shaped;
}

}  // namespace sf
