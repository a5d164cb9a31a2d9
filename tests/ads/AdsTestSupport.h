// Shared pieces of the ads and remote value tests.
#pragma once

#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/CheckedPrefs.h"
#include "session/PreferenceSecrets.h"

namespace sf::test {

inline PreferenceSecrets MakeAdsTestSecrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "ads-test-fixed-txt";
    secrets.mixIns = {"ads-mix-zero-aaaaaaaa", "ads-mix-one-bbbbbbbbb", "ads-mix-two-ccccccccccc",
                      "ads-mix-three-dddddddd"};
    return secrets;
}

}  // namespace sf::test
