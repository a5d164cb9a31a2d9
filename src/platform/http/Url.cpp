/*
 * Encodes, decodes and splits web addresses without keeping any state. SplitUrl cuts an address
 * into parts that are still percent-encoded, and ParseQuery then cuts the query into pairs and
 * decodes each half with PercentDecode. Splitting comes before decoding throughout, so an escaped
 * separator stays part of the text it belongs to. Malformed input gives an empty optional instead
 * of a partial result.
 */
#include "platform/http/Url.h"

#include <algorithm>
#include <cctype>

namespace sf {
namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit, which PercentDecode takes as a broken
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Works on unsigned bytes so that the shift below gives an index from 0 to 15. A space
        // (0x20) becomes "%20", and a two-byte UTF-8 letter becomes two escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 rejects it, while "%41" has
            // size 3 and decodes to "A".
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            decoded += ' ';
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    UrlParts parts;
    parts.scheme = std::string(url.substr(0, schemeEnd));
    std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(schemeEnd + 3);
    // The fragment goes first, since a "?" after "#" belongs to the fragment and must not start a
    // query.
    if (const std::size_t fragment = rest.find('#'); fragment != std::string_view::npos) {
        rest = rest.substr(0, fragment);
    }
    const std::size_t hostEnd = rest.find_first_of("/?");
    parts.host = std::string(rest.substr(0, hostEnd));
    if (parts.host.empty()) return std::nullopt;
    rest = hostEnd == std::string_view::npos ? std::string_view() : rest.substr(hostEnd);
    // Without a "?" the position is clamped to the end of the text, so the path takes everything
    // and the query stays empty.
    const std::size_t queryStart = std::min(rest.find('?'), rest.size());
    parts.path = rest.empty() || rest.front() == '?' ? std::string("/") : std::string(rest.substr(0, queryStart));
    if (queryStart < rest.size()) parts.query = std::string(rest.substr(queryStart + 1));
    return parts;
}

std::optional<QueryParameters> ParseQuery(std::string_view query) {
    QueryParameters parameters;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        // Empty pieces are skipped, so "a=1&&b=2" gives two parameters.
        if (pair.empty()) continue;
        // Only the first "=" separates: "b=c=d" gives the value "c=d", and a bare "a" gives an
        // empty value.
        const std::size_t equals = pair.find('=');
        const auto name = PercentDecode(pair.substr(0, equals), true);
        const auto value =
            PercentDecode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
        if (!name || !value) return std::nullopt;
        parameters.emplace_back(*name, *value);
    }
    return parameters;
}

}  // namespace sf
