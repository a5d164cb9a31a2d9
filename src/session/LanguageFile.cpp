// Language file format: UTF-8 text (a leading byte-order mark is skipped), one term
// per line, "KEY := translation". Lines with no ":=" or with more than one are not
// terms and are skipped; white space around the key and the translation is dropped;
// keys are case-sensitive; a translation may be empty and may hold placeholders
// such as "{0}". A repeated key ends the file with an error.
#include "session/LanguageFile.h"

#include <vector>

namespace sf {
namespace {

constexpr std::string_view kSeparator = ":=";
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitAtSeparators(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t found; (found = line.find(kSeparator, start)) != std::string_view::npos;) {
        pieces.push_back(line.substr(start, found - start));
        start = found + kSeparator.size();
    }
    pieces.push_back(line.substr(start));
    return pieces;
}

}  // namespace

LanguageFile ParseLanguageFile(std::string_view text) {
    LanguageFile file;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        const std::vector<std::string_view> pieces = SplitAtSeparators(line);
        if (pieces.size() != 2) continue;
        const std::string key(Trim(pieces[0]));
        if (!file.terms.emplace(key, std::string(Trim(pieces[1]))).second) {
            file.error = "line " + std::to_string(lineNumber) + " repeats the key \"" + key + "\"";
            break;
        }
    }
    return file;
}

}  // namespace sf
