// Another player's (or this player's social) avatar on an image: fetched through AvatarDownload (https only,
// size-capped, a PNG decoded with checked dimensions), then shown under a runtime
// picture name of its own. Until it arrives, and after any failure, the image keeps
// what it showed (the character icon).
#pragma once

#include <string>

namespace sf {

class Image;

void ShowAvatar(Image& image, const std::string& url);

}  // namespace sf
