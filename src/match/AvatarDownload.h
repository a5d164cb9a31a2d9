// Pictures and profile links of other users, which come from their own cloud
// records and so are outside input: an avatar is fetched only from an https
// address, refused above a size cap before decoding, and handed to a decoder
// that must accept it with sane dimensions; any failure shows no picture. A
// profile link opens only when it is an https address on the social host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class HttpClient;

struct AvatarPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
};

// Turns downloaded bytes into a picture, or nothing when they are not one it reads.
using AvatarDecoder = std::function<std::optional<AvatarPicture>(const std::vector<std::uint8_t>& bytes)>;

class AvatarDownload {
public:
    static constexpr std::size_t kMaxBytes = 256 * 1024;
    static constexpr int kMaxSide = 1024;

    AvatarDownload(HttpClient& http, AvatarDecoder decoder) : http(http), decoder(std::move(decoder)) {}

    // Calls back once with the picture, or with nothing on any failure
    // (a refused address at once, without a request).
    void Fetch(const std::string& url, std::function<void(std::optional<AvatarPicture>)> done);

    // The checks on downloaded bytes, apart from the transport.
    std::optional<AvatarPicture> Decode(const std::vector<std::uint8_t>& bytes) const;
    static std::optional<AvatarPicture> DecodeChecked(const AvatarDecoder& decoder,
                                                      const std::vector<std::uint8_t>& bytes);

private:
    HttpClient& http;
    AvatarDecoder decoder;
};

// An absolute https address with no user part, whose host is `socialHost` or one of its subdomains.
bool IsHttpsAddress(std::string_view url);
bool IsSocialProfileLink(std::string_view url, std::string_view socialHost);

}  // namespace sf
