// Secrets for a live hub in tests that only need the checked store to work,
// not to match values worked out by hand (those folders keep their own).
#pragma once

#include "session/PreferenceSecrets.h"

namespace sf::test {

inline PreferenceSecrets HubTestSecrets() {
    return {"0123456789abcdefgh",
            {"mixin-one-21-chars-xx", "mixin-two-21-chars-xx", "mixin-three-23-chars-xx",
             "mixin-four-22-chars-xx"}};
}

}  // namespace sf::test
