// Shaping and rasterising the text of every language the game ships, without a display.
#include <gtest/gtest.h>

#include "client/FontLibrary.h"
#include "client/GlyphAtlas.h"
#include "client/TextShaper.h"

namespace sf::test {
namespace {

class TextTest : public ::testing::Test {
protected:
    // The fonts are loaded once for the whole suite. release() hands ownership to the raw static
    // pointer, so TearDownTestSuite must delete it.
    static void SetUpTestSuite() { fonts = FontLibrary::Load().release(); }
    static void TearDownTestSuite() {
        delete fonts;
        fonts = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, which is why the tests can
    // dereference fonts without checking it.
    void SetUp() override { ASSERT_NE(fonts, nullptr) << "the Noto fonts are not installed"; }

    static FontLibrary* fonts;
};

FontLibrary* TextTest::fonts = nullptr;

struct LanguageSample {
    const char* language;
    const char* text;
    FontScript script;  // the face its first letter is drawn with
};

// Vietnamese and Russian are expected from the same face as English, while Japanese, Korean and
// Chinese share the Cjk one.
const LanguageSample kSamples[] = {
    {"English", "Battle", FontScript::Latin},
    {"French", "Récompense", FontScript::Latin},
    {"Japanese", "日本語のテキスト", FontScript::Cjk},
    {"Korean", "한국어 전투", FontScript::Cjk},
    {"Vietnamese", "Tiếng Việt: trận đấu", FontScript::Latin},
    {"Chinese", "简体中文 繁體中文", FontScript::Cjk},
    {"Portuguese", "Missões diárias", FontScript::Latin},
    {"Russian", "Ежедневные задания", FontScript::Latin},
    {"Malay", "Misi harian", FontScript::Latin},
    {"Indonesian", "Hadiah harian", FontScript::Latin},
    {"Spanish", "Misión diaria", FontScript::Latin},
    {"Thai", "ภาษาไทย ผู้เล่น", FontScript::Thai},
};

TEST_F(TextTest, EveryLanguageShapesWithoutMissingGlyphsAndCoversPixels) {
    TextShaper shaper(*fonts);
    GlyphAtlas atlas(*fonts);
    for (const LanguageSample& sample : kSamples) {
        SCOPED_TRACE(sample.language);
        // A width of 0 sets no limit: samples containing spaces must still come out as one line.
        const ShapedText shaped = shaper.Shape(sample.text, 32, 0);
        ASSERT_EQ(shaped.lines.size(), 1u);
        ASSERT_FALSE(shaped.lines[0].glyphs.empty());
        // Only the first glyph's face is compared, so the script in the table speaks for the first
        // letter and not for the rest of the sample.
        EXPECT_EQ(fonts->face(shaped.lines[0].glyphs[0].face).script, sample.script);
        int covered = 0;
        for (const ShapedGlyph& glyph : shaped.lines[0].glyphs) {
            EXPECT_NE(glyph.glyph, 0u) << "a character has no glyph in its face";
            // A glyph the atlas returns null for adds nothing to the count. The threshold below is
            // therefore on the whole sample's coverage, not on each glyph.
            if (const AtlasGlyph* placed = atlas.Find(glyph.face, glyph.glyph, 32))
                covered += atlas.CoveredTexels(*placed);
        }
        EXPECT_GT(covered, 100);
        EXPECT_GT(shaped.lines[0].width, 32.0f);
    }
}

TEST_F(TextTest, ThaiMarksAndVietnameseAccentsStayOnTheirLetters) {
    TextShaper shaper(*fonts);
    // Thai: a tone mark above a vowel above a consonant; Vietnamese: decomposed accents.
    for (const char* text : {"ผู้", "Vie\xcc\x82\xcc\x81t"}) {
        SCOPED_TRACE(text);
        const ShapedText shaped = shaper.Shape(text, 32, 0);
        ASSERT_EQ(shaped.lines.size(), 1u);
        const auto& glyphs = shaped.lines[0].glyphs;
        for (const ShapedGlyph& glyph : glyphs) {
            EXPECT_NE(glyph.glyph, 0u);
            EXPECT_EQ(glyph.face, glyphs[0].face) << "a mark was drawn from another face than its letter";
        }
        // Marks take no room of their own: the line is narrower than one advance per character.
        EXPECT_LT(shaped.lines[0].width, 32.0f * static_cast<float>(glyphs.size()));
    }
}

TEST_F(TextTest, LongTextWrapsAtSpacesOrAnywhereInTextWithoutSpaces) {
    TextShaper shaper(*fonts);
    const ShapedText latin = shaper.Shape("one two three four five six seven", 24, 120);
    EXPECT_GT(latin.lines.size(), 2u);
    for (const ShapedLine& line : latin.lines) EXPECT_LE(line.width, 120.0f);
    // There are no spaces here, so breaks must fall between characters. At size 24 about four
    // full-width characters fit in 100, and the 15 characters need more than two lines.
    const ShapedText japanese = shaper.Shape("日本語のテキストを折り返します", 24, 100);
    EXPECT_GT(japanese.lines.size(), 2u);
    for (const ShapedLine& line : japanese.lines) EXPECT_LE(line.width, 100.0f);
    // A final newline opens one more, empty line: "a", "b" and the empty one make three.
    EXPECT_EQ(shaper.Shape("a\nb\n", 24, 0).lines.size(), 3u);
}

TEST(Utf8, MalformedBytesReadAsReplacementCharacters) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    // U+0E20 is the three bytes E0 B8 A0. In malformed input every rejected byte gives its own
    // U+FFFD, so the overlong pair gives two and the three-byte surrogate three. The literal
    // "\xff" is split from "a" because "a" is a hex digit and would otherwise be read as part of
    // the escape.
    const Case cases[] = {
        {"ab", U"ab"},
        {"\xe0\xb8\xa0", U"\u0E20"},
        {"\xff"
         "a",
         U"\uFFFDa"},
        {"\xe0\xb8", U"\uFFFD\uFFFD"},            // cut short
        {"\xc0\xaf", U"\uFFFD\uFFFD"},            // overlong '/'
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
    };
    for (const Case& entry : cases) {
        std::u32string decoded;
        for (const DecodedCharacter& character : DecodeUtf8(entry.text)) decoded += character.character;
        EXPECT_EQ(decoded, entry.expected) << entry.text;
    }
}

}  // namespace
}  // namespace sf::test
