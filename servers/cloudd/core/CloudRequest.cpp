/*
 * Cuts a raw target at its separators first and decodes each piece afterwards, so an escaped "&"
 * or "=" stays part of a name or value.
 */
#include "cloudd/core/CloudRequest.h"

namespace sf::cloudd {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view text, bool isQuery) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must be present: "%41" gives 4 * 16 + 1 = 65, "A", while a cut-off "%4" or a
        // bad "%zz" is kept as written.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // An escaped "%2B" never reaches this test, so it stays a plus even in a query.
        decoded += (isQuery && c == '+') ? ' ' : c;
    }
    return decoded;
}

}  // namespace

void ParseRequestTarget(std::string_view target, std::string& path, QueryParameters& parameters) {
    const size_t question = target.find('?');
    path = Decode(target.substr(0, question), false);
    parameters.clear();
    if (question == std::string_view::npos) return;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            // Only the first "=" splits: "a=b=c" gives "a" the value "b=c", and a bare "a" gets an
            // empty value.
            parameters.emplace(Decode(pair.substr(0, equals), true),
                               equals == std::string_view::npos ? "" : Decode(pair.substr(equals + 1), true));
        }
        // Without this stop npos + 1 would wrap to 0, remove nothing and repeat the last pair
        // forever.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace sf::cloudd
