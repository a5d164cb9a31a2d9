// Any bytes as a language file: the reader must never crash, and every term it
// keeps has a key and a translation without surrounding white space or separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sf::LanguageFile file = sf::ParseLanguageFile(text);
    constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
    for (const auto& [key, translation] : file.terms) {
        for (const std::string_view piece : {std::string_view(key), std::string_view(translation)}) {
            if (piece.find(":=") != std::string_view::npos || piece.find('\n') != std::string_view::npos)
                std::abort();
            if (!piece.empty() && (kWhiteSpace.find(piece.front()) != std::string_view::npos ||
                                   kWhiteSpace.find(piece.back()) != std::string_view::npos)) {
                std::abort();
            }
        }
    }
    return 0;
}
