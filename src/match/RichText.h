// Texts from other devices shown in rich-text labels (chat lines, names in the
// join notices and team lists): every "<" a peer sends is followed by a zero-
// width space, so no peer text can open, close or forge a tag. The one frame
// the chat itself adds, "<color=cyan><NAME>:</color> ", is kept as a frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sf::RichText {

// The longest peer text taken (bytes); longer ones are dropped as bad input.
inline constexpr std::size_t kMaxPeerText = 512;

std::string Escape(std::string_view text);

// The chat line as the sender builds it.
std::string ChatLine(std::string_view userName, std::string_view typed);
// A received chat line made safe: the frame kept with its name and text
// escaped, or the whole line escaped when it has no frame.
std::string SafeChatLine(std::string_view received);

}  // namespace sf::RichText
