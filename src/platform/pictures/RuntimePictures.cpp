/*
 * Keeps shared, immutable pictures in one process-wide map; Put replaces an entry, while pointers
 * that Find returned earlier keep the old picture alive.
 */
#include "platform/pictures/RuntimePictures.h"

#include <map>
#include <utility>

namespace sf {
namespace {

// Built on first call, so it exists whenever Put or Find needs it.
std::map<std::string, std::shared_ptr<const Picture>>& Store() {
    static std::map<std::string, std::shared_ptr<const Picture>> pictures;
    return pictures;
}

}  // namespace

void RuntimePictures::Put(const std::string& name, Picture picture) {
    Store()[name] = std::make_shared<const Picture>(std::move(picture));
}

std::shared_ptr<const Picture> RuntimePictures::Find(const std::string& name) {
    const auto found = Store().find(name);
    return found != Store().end() ? found->second : nullptr;
}

}  // namespace sf
