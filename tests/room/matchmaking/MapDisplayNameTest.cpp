// The map names the battle screens show: the language's name in upper case, with
// every letter of the twelve languages mapped, not only ASCII.
#include <gtest/gtest.h>

#include <array>

#include "match/BattleMaps.h"
#include "session/Localize.h"
#include "session/TextCase.h"

namespace sf {
namespace {

// Loads each language in turn and compares every map by its position in the table, so a failure
// names the language and the map.
TEST(MapDisplayNameTest, EveryLanguagesMapNamesAreUpperCasedLetterByLetter) {
    // In the order of the map table: Map_08, Map_04, Map_11, Map_21, Map_15, Map_16, Map_20, Map_06.
    const std::array<const char*, 8> maps = {"Map_08", "Map_04", "Map_11", "Map_21",
                                             "Map_15", "Map_16", "Map_20", "Map_06"};
    // names[i] belongs to maps[i]: in language 2, index 1 is Map_04, "USINE". A new map needs an
    // entry in every row, because a shorter row would end in null pointers.
    const struct {
        int languageId;
        std::array<const char*, 8> names;
    } languages[] = {
        {1, {"ROME", "FACTORY", "DESERT", "OIL RIG", "MIDDLE EAST", "WILD WEST", "LOST TEMPLE", "ITALY"}},
        {2,
         {"ROME", "USINE", "DÉSERT", "PLATEFORME PÉTROLIÈRE", "MOYEN-ORIENT", "FAR WEST", "TEMPLE PERDU",
          "ITALIE"}},
        {3, {"ローマ", "工場", "砂漠", "石油リグ", "中東", "ワイルドウエスト", "失われた神殿", "イタリア"}},
        {4, {"로마", "공장", "사막", "석유 시추선", "중동", "서부 개척지", "잃어버린 신전", "이탈리아"}},
        {5,
         {"ROME", "NHÀ MÁY", "SA MẠC", "GIÀN KHOAN DẦU", "TRUNG ĐÔNG", "MIỀN TÂY HOANG DÃ",
          "NGÔI ĐỀN THẤT LẠC", "NƯỚC Ý"}},
        {6, {"罗马", "工厂", "沙漠", "石油钻井平台", "中东", "狂野西部", "失落神庙", "意大利"}},
        {7,
         {"ROMA", "FÁBRICA", "DESERTO", "PLATAFORMA DE PETRÓLEO", "ORIENTE MÉDIO", "VELHO OESTE",
          "TEMPLO PERDIDO", "ITÁLIA"}},
        {8,
         {"РИМ", "ЗАВОД", "ПУСТЫНЯ", "НЕФТЯНАЯ ПЛАТФОРМА", "БЛИЖНИЙ ВОСТОК", "ДИКИЙ ЗАПАД", "ЗАТЕРЯННЫЙ ХРАМ",
          "ИТАЛИЯ"}},
        {9,
         {"ROM", "KILANG", "PADANG PASIR", "PELANTAR MINYAK", "TIMUR TENGAH", "BARAT LIAR", "KUIL HILANG",
          "ITALI"}},
        {10,
         {"ROMA", "PABRIK", "GURUN", "ANJUNGAN MINYAK", "TIMUR TENGAH", "BARAT LIAR", "KUIL YANG HILANG",
          "ITALIA"}},
        {11,
         {"ROMA", "FÁBRICA", "DESIERTO", "PLATAFORMA PETROLÍFERA", "ORIENTE MEDIO", "LEJANO OESTE",
          "TEMPLO PERDIDO", "ITALIA"}},
        {12, {"โรม", "โรงงาน", "ทะเลทราย", "แท่นขุดเจาะน้ำมัน", "ตะวันออกกลาง", "ไวลด์เวสต์", "วิหารที่สาบสูญ", "อิตาลี"}},
    };
    for (const auto& [languageId, names] : languages) {
        // loadLanguage must return false here. The test stops otherwise, rather than comparing
        // names from a language that was not loaded.
        ASSERT_FALSE(Localize::loadLanguage(languageId)) << languageId;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            // Japanese, Korean, Chinese and Thai have no letter case, so those rows check that
            // their text comes through unchanged.
            EXPECT_EQ(BattleMaps::DisplayName(maps[i]), names[i]) << languageId << " " << maps[i];
        }
        // Map_50 is outside the table and shows the same English word in all twelve languages.
        EXPECT_EQ(BattleMaps::DisplayName("Map_50"), "DEATHMATCH");
    }
    // The loaded language outlives the test, so language 1 is put back for whatever runs next in
    // this process.
    Localize::loadLanguage(1);
}

TEST(MapDisplayNameTest, UpperCaseFollowsTheFullUnicodeMapping) {
    EXPECT_EQ(ToUpperText("straße"), "STRASSE") << "one letter may become two";
    // The single character ǆ becomes the full capital Ǆ, not the title-case ǅ, and the ligature ﬁ
    // splits into F and I.
    EXPECT_EQ(ToUpperText("ǆungla ﬁn"), "ǄUNGLA FIN");
    // Letters that are already capitals stay as they are.
    EXPECT_EQ(ToUpperText("ĐÔNG đông"), "ĐÔNG ĐÔNG");
    EXPECT_EQ(ToUpperText(""), "");
    // The literal is split because a hex escape takes every hex digit after it, and b is one. The
    // expected bytes EF BF BD are U+FFFD, and the letters on both sides are still upper-cased.
    EXPECT_EQ(ToUpperText("a\xff"
                          "b"),
              "A\xEF\xBF\xBD"
              "B")
        << "a byte that is not UTF-8 is replaced";
}

}  // namespace
}  // namespace sf
