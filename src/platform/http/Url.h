// Pieces of web addresses: percent-encoding of path segments and query values,
// and splitting an address into origin, path and query. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

// Encodes every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(std::string_view text);
// Decodes %XX escapes (and '+' as a space when asked, as in form queries); nothing when an escape is broken.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace = false);

struct UrlParts {
    std::string scheme;  // lower case, "http" or "https"
    std::string host;    // host and optional ":port"
    std::string path;    // still percent-encoded, starts with "/"
    std::string query;   // without the "?", still encoded
};

// Only absolute http and https addresses are accepted.
std::optional<UrlParts> SplitUrl(std::string_view url);

using QueryParameters = std::vector<std::pair<std::string, std::string>>;
// "a=1&b=%22x%22" -> {{"a","1"},{"b","\"x\""}}; nothing when an escape is broken.
std::optional<QueryParameters> ParseQuery(std::string_view query);

}  // namespace sf
