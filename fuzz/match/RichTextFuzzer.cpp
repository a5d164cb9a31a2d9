// Any bytes as text from another device: escaped as a name or a received chat
// line, no "<" may come out that is not followed by a zero-width space, except
// the tags of the chat's own frame around the sender's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "match/RichText.h"

namespace {

constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
constexpr std::string_view kFrameStart = "<color=cyan><";
constexpr std::string_view kFrameEnd = ">:</color> ";

// How many "<" in text are not followed by the zero-width space.
std::size_t OpenTags(std::string_view text) {
    std::size_t open = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
        if (text.substr(at + 1, kZeroWidthSpace.size()) != kZeroWidthSpace) ++open;
    return open;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (OpenTags(sf::RichText::Escape(text)) != 0) std::abort();
    const std::string line = sf::RichText::SafeChatLine(text);
    // Only the frame "<color=cyan><NAME>:</color> " keeps its tags; its name and text
    // come out escaped (so the first frame end in the line is the frame's own).
    std::string_view rest = line;
    if (rest.starts_with(kFrameStart)) {
        rest.remove_prefix(kFrameStart.size());
        const std::size_t end = rest.find(kFrameEnd);
        if (end == std::string_view::npos || OpenTags(rest.substr(0, end)) != 0) std::abort();
        rest.remove_prefix(end + kFrameEnd.size());
    }
    if (OpenTags(rest) != 0) std::abort();
    // A line the sender built reads back with its frame.
    const std::size_t cut = size / 2;
    const std::string built = sf::RichText::ChatLine(text.substr(0, cut), text.substr(cut));
    if (!sf::RichText::SafeChatLine(built).starts_with(kFrameStart)) std::abort();
    return 0;
}
