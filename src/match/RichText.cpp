/*
 * Neutralises peer text by breaking tags, not removing them: SafeChatLine rebuilds the frame from
 * its own constants and passes whatever lies between and after them through Escape.
 */
#include "match/RichText.h"

namespace sf::RichText {
namespace {

constexpr std::string_view kFrameStart = "<color=cyan><";
constexpr std::string_view kFrameEnd = ">:</color> ";
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

}  // namespace

std::string Escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        escaped += c;
        if (c == '<') escaped += kZeroWidthSpace;
    }
    return escaped;
}

// Joins name and text unescaped; escaping is done on the receiving side by SafeChatLine.
std::string ChatLine(std::string_view userName, std::string_view typed) {
    return std::string(kFrameStart) + std::string(userName) + std::string(kFrameEnd) + std::string(typed);
}

std::string SafeChatLine(std::string_view received) {
    if (received.starts_with(kFrameStart)) {
        const std::string_view rest = received.substr(kFrameStart.size());
        // The first frame end closes the name. A second one typed later counts as text and is
        // escaped.
        if (const std::size_t end = rest.find(kFrameEnd); end != std::string_view::npos)
            return std::string(kFrameStart) + Escape(rest.substr(0, end)) + std::string(kFrameEnd) +
                   Escape(rest.substr(end + kFrameEnd.size()));
    }
    return Escape(received);
}

}  // namespace sf::RichText
