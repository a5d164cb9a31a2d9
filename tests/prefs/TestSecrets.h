// Deployment secrets used only by the tests, so expected check values can be
// worked out by hand (the shipped secrets stay in the deployment settings).
#pragma once

#include "session/PreferenceSecrets.h"

namespace sf::test {

inline PreferenceSecrets MakeTestSecrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "Tq7#pL2!vX9@mR4$wZ";
    secrets.mixIns = {"mixin-zero-aaaaaaaaaa", "mixin-one-bbbbbbbbbbb", "mixin-two-ccccccccccccc",
                      "mixin-three-dddddddddd"};
    return secrets;
}

}  // namespace sf::test
