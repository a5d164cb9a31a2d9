// Pictures made while the game runs (downloaded avatars), served by sprite name
// before any recipe: a widget shows one by setting its sprite to the name it was
// put under. A name is never reused for another picture, since drawers keep the
// texture of a name. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/pictures/Picture.h"

namespace sf {

class RuntimePictures {
public:
    static void Put(const std::string& name, Picture picture);
    // Null when nothing was put under the name.
    static std::shared_ptr<const Picture> Find(const std::string& name);
};

}  // namespace sf
