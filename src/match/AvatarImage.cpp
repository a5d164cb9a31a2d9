/*
 * Downloads an avatar, registers the decoded pixels as a runtime picture and points the image's
 * sprite at it.
 */
#include "match/AvatarImage.h"

#include <utility>

#include "match/AvatarDownload.h"
#include "platform/engine/Services.h"
#include "platform/http/HttpClient.h"
#include "platform/pictures/PngDecoder.h"
#include "platform/pictures/RuntimePictures.h"
#include "platform/ui/Image.h"

namespace sf {
namespace {

std::optional<AvatarPicture> DecodeAvatar(const std::vector<std::uint8_t>& bytes) {
    std::optional<Picture> picture = DecodePng(bytes, AvatarDownload::kMaxSide);
    if (!picture) return std::nullopt;
    return AvatarPicture{picture->width, picture->height, std::move(picture->pixels)};
}

}  // namespace

// The download helper is a local that ends with this call; a late reply still works because Fetch
// copies the decoder into its callback.
void ShowAvatar(Image& image, const std::string& url) {
    if (url.empty() || !Services::Has<HttpClient>()) return;
    AvatarDownload download(*Services::Get<HttpClient>(), DecodeAvatar);
    download.Fetch(url, [target = image.ref()](std::optional<AvatarPicture> avatar) {
        // The image may be destroyed while the download runs, so the reference is resolved only
        // now.
        auto* shown = static_cast<Image*>(target.Get());
        if (shown == nullptr || !avatar) return;
        // Each download gets a new name: a drawer keeps the texture it made for a name.
        static int downloaded = 0;
        const std::string name = "Avatars/" + std::to_string(++downloaded);
        // The picture is registered before the sprite names it.
        RuntimePictures::Put(name, Picture{avatar->width, avatar->height, std::move(avatar->rgba)});
        shown->sprite = name;
    });
}

}  // namespace sf
