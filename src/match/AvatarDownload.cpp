/*
 * Screens addresses and picture bytes that come from other users. The address checks share one
 * host extractor, which yields a lower-case host only for plain https addresses. Fetching runs
 * that check first, then a request, then the size, decoder and dimension checks on the reply, and
 * each refusal ends as an empty result.
 */
#include "match/AvatarDownload.h"

#include <algorithm>
#include <cctype>

#include "base/Log.h"
#include "platform/http/HttpClient.h"
#include "platform/http/Url.h"

namespace sf {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which non-ASCII bytes can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The host without a port; nothing when the address carries a user part or odd characters.
std::optional<std::string> HttpsHost(std::string_view url) {
    const std::optional<UrlParts> parts = SplitUrl(url);
    if (!parts || parts->scheme != "https") return std::nullopt;
    std::string host = Lower(parts->host);
    // The '@' test must precede the port cut: in "a:b@c" the cut at the first colon would leave
    // just "a" and hide the user part.
    if (host.empty() || host.find('@') != std::string::npos) return std::nullopt;
    if (const std::size_t colon = host.find(':'); colon != std::string::npos) host.resize(colon);
    const bool isPlain = std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-';
    });
    // Emptiness is tested again because a host of just ":443" becomes empty once the port is cut.
    if (host.empty() || !isPlain) return std::nullopt;
    return host;
}

}  // namespace

bool IsHttpsAddress(std::string_view url) { return HttpsHost(url).has_value(); }

bool IsSocialProfileLink(std::string_view url, std::string_view socialHost) {
    const std::optional<std::string> host = HttpsHost(url);
    const std::string wanted = Lower(socialHost);
    if (!host || wanted.empty()) return false;
    if (*host == wanted) return true;
    // The character before the suffix must be a dot: with "abc" wanted, "x.abc" matches and "xabc"
    // does not. The size test comes first so the index cannot wrap below zero.
    return host->size() > wanted.size() && host->ends_with(wanted) &&
           (*host)[host->size() - wanted.size() - 1] == '.';
}

std::optional<AvatarPicture> AvatarDownload::Decode(const std::vector<std::uint8_t>& bytes) const {
    return DecodeChecked(decoder, bytes);
}

std::optional<AvatarPicture> AvatarDownload::DecodeChecked(const AvatarDecoder& decoder,
                                                           const std::vector<std::uint8_t>& bytes) {
    // Size is tested before any decoding work, and calling an empty std::function would throw.
    if (bytes.empty() || bytes.size() > kMaxBytes || !decoder) return std::nullopt;
    std::optional<AvatarPicture> picture = decoder(bytes);
    if (!picture) return std::nullopt;
    // Negative sides become 0 before the cast, which would otherwise turn them into huge values. A
    // 2 x 3 picture must carry 24 bytes.
    const std::size_t expected =
        static_cast<std::size_t>(std::max(picture->width, 0)) * static_cast<std::size_t>(std::max(picture->height, 0)) * 4;
    if (picture->width <= 0 || picture->height <= 0 || picture->width > kMaxSide || picture->height > kMaxSide ||
        picture->rgba.size() != expected) {
        return std::nullopt;
    }
    return picture;
}

void AvatarDownload::Fetch(const std::string& url, std::function<void(std::optional<AvatarPicture>)> done) {
    if (!IsHttpsAddress(url)) {
        // A refusal calls done before Fetch returns, so callers must be ready for it by then.
        LogWarning("Avatar refused: not an https address: " + AddressForLog(url));
        done(std::nullopt);
        return;
    }
    // The decoder is copied in, so the answer may arrive after this helper is gone.
    http.DownloadPicture(url, [decoder = decoder, done = std::move(done)](bool isSuccess,
                                                                         const std::vector<std::uint8_t>& bytes) {
        done(isSuccess ? DecodeChecked(decoder, bytes) : std::nullopt);
    });
}

}  // namespace sf
