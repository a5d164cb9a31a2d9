// A picture host for avatar tests, answered in process (no sockets, no names to
// resolve): "/ok.png" is a small valid PNG, anything else a PNG signature followed
// by junk. Addresses are "<scheme>://pictures.test/<file>".
#pragma once

#include <string>

#include "platform/http/InProcessHttpClient.h"

namespace sf::test {

inline std::string SmallPngBytes() {
    // 4 x 4 pixels of one opaque yellow.
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
        "\x08\x06\x00\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12\x49\x44\x41\x54\x78\xda\x63\xf8\x75\x49\xe3"
        "\x3f\x32\x66\x20\x5d\x00\x00\x49\xd6\x2f\x31\x42\x60\xdb\x65\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
        "\x42\x60\x82";
    return std::string(bytes, sizeof bytes - 1);
}

inline HttpServerResponse AnswerPictures(const HttpServerRequest& request) {
    if (request.path == "/ok.png") return {200, {}, SmallPngBytes()};
    return {200, {}, std::string("\x89PNG\r\n\x1a\n not really", 20)};
}

}  // namespace sf::test
