// Other users' avatars and profile links: https only, the social host only,
// a size cap before decoding, a decoder that must accept the bytes with sane
// dimensions, and no picture on any failure.
#include <gtest/gtest.h>

#include "MainThreadQueue.h"
#include "match/AvatarDownload.h"
#include "platform/http/InProcessHttpClient.h"

namespace sf {
namespace {

// Checks the two gates for content that comes from other users: which profile links may open, and
// which downloaded bytes may become a picture. The link check is a pure function of the address
// and the permitted host. For pictures, Fetch refuses a plain address at once, and otherwise the
// reply goes through the decoder and its checks. An in-process server and a tiny decoder replace
// the network and the image library, and replies reach the callback when the queue is drained.
TEST(AvatarDownloadTest, ProfileLinksOpenOnlyOnTheSocialHostOverHttps) {
    const std::pair<const char*, bool> cases[] = {
        {"https://social.test/ann", true},
        {"https://www.social.test/ann", true},
        {"https://SOCIAL.test/ann", true},
        {"https://social.test:443/ann", true},
        {"http://social.test/ann", false},
        {"https://evilsocial.test/ann", false},
        {"https://social.test.evil.example/ann", false},
        {"https://user@evil.example/ann", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"null", false},
    };
    for (const auto& [url, isOpened] : cases) EXPECT_EQ(IsSocialProfileLink(url, "social.test"), isOpened) << url;
    // With no social host configured, no link opens, not even a well-formed one.
    EXPECT_FALSE(IsSocialProfileLink("https://social.test/ann", ""));
}

// A stand-in decoder: "IMG" then one byte width and one byte height.
std::optional<AvatarPicture> TinyDecoder(const std::vector<std::uint8_t>& bytes) {
    // The length test comes first, so the reads of bytes 0 to 4 stay in range on short or empty
    // input.
    if (bytes.size() < 5 || bytes[0] != 'I' || bytes[1] != 'M' || bytes[2] != 'G') return std::nullopt;
    AvatarPicture picture{bytes[3], bytes[4], {}};
    // Four bytes a pixel; a zero width or height leaves the buffer empty, which is how the "no
    // pixels" case arises.
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    return picture;
}

TEST(AvatarDownloadTest, DecodedPicturesAreCheckedBeforeTheyShow) {
    EXPECT_FALSE(AvatarDownload::DecodeChecked(TinyDecoder, {})) << "nothing downloaded";
    EXPECT_TRUE(AvatarDownload::DecodeChecked(TinyDecoder, {'I', 'M', 'G', 4, 4}));
    EXPECT_FALSE(AvatarDownload::DecodeChecked(TinyDecoder, {'G', 'I', 'F', 4, 4})) << "not a picture";
    EXPECT_FALSE(AvatarDownload::DecodeChecked(TinyDecoder, {'I', 'M', 'G', 0, 4})) << "no pixels";
    // The header is a valid 2 by 2 picture and the length is one byte over the cap, so size alone
    // is the reason to refuse it.
    std::vector<std::uint8_t> huge(AvatarDownload::kMaxBytes + 1, 0);
    huge[0] = 'I', huge[1] = 'M', huge[2] = 'G', huge[3] = 2, huge[4] = 2;
    EXPECT_FALSE(AvatarDownload::DecodeChecked(TinyDecoder, huge)) << "over the size cap";
    // It ignores its input and claims 4000 by 4000 without any pixels, so the refusal has to come
    // from checking the decoder's result, not the bytes.
    const AvatarDecoder lying = [](const std::vector<std::uint8_t>&) {
        return std::optional<AvatarPicture>(AvatarPicture{4000, 4000, {}});
    };
    EXPECT_FALSE(AvatarDownload::DecodeChecked(lying, {1, 2, 3})) << "dimensions out of bounds";
}

TEST(AvatarDownloadTest, FetchRefusesPlainAddressesAndFailuresShowNoPicture) {
    test::MainThreadQueue queue;
    InProcessHttpClient http(
        [](const HttpServerRequest& request) {
            if (request.path == "/ok.img") return HttpServerResponse{200, {}, std::string("IMG\x02\x02", 5)};
            if (request.path == "/bad.img") return HttpServerResponse{200, {}, "<html>"};
            return HttpServerResponse{404, {}, ""};
        },
        queue.Poster());
    AvatarDownload download(http, TinyDecoder);
    std::vector<std::optional<AvatarPicture>> results;
    // The callback holds a reference to the results, which therefore must outlive the replies
    // still waiting in the queue.
    const auto keep = [&results](std::optional<AvatarPicture> picture) { results.push_back(std::move(picture)); };
    download.Fetch("http://pictures.test/ok.img", keep);
    // The refusal arrives before any drain, so the callback runs inside Fetch.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);
    EXPECT_TRUE(http.SentRequests().empty()) << "a plain http address is never requested";

    download.Fetch("https://pictures.test/ok.img", keep);
    download.Fetch("https://pictures.test/bad.img", keep);
    download.Fetch("https://pictures.test/missing.img", keep);
    // Draining delivers the three replies in the order of the requests, which the indexes below
    // rely on. The size is asserted first so that a lost reply can't cause a read past the end.
    queue.Drain();
    ASSERT_EQ(results.size(), 4u);
    ASSERT_TRUE(results[1]);
    EXPECT_EQ(results[1]->width, 2);
    EXPECT_FALSE(results[2]);
    EXPECT_FALSE(results[3]);
}

}  // namespace
}  // namespace sf
