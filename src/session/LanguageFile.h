// Reads the text of one language file into its terms. A line is a term only when
// splitting it at every ":=" gives exactly two pieces; both are trimmed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sf {

using TermTable = std::unordered_map<std::string, std::string>;

struct LanguageFile {
    TermTable terms;
    // Set when a key repeats: reading stopped there, the terms before it are kept.
    std::optional<std::string> error;
};

LanguageFile ParseLanguageFile(std::string_view text);

}  // namespace sf
