#include "session/TextCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace sf {

std::string ToUpperText(std::string_view utf8) {
    // The root locale: the game's twelve languages need none of the language-specific
    // rules (Turkish dotted i, Lithuanian accents), and the text's language is not known here.
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    std::string upper;
    text.toUpper(icu::Locale::getRoot()).toUTF8String(upper);
    return upper;
}

std::string ToLowerText(std::string_view utf8) {
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    std::string lower;
    text.toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}

}  // namespace sf
