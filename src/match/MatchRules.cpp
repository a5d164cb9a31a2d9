/*
 * Stateless rules that turn plain numbers into a team, a text, a body index or a verdict.
 */
#include "match/MatchRules.h"

#include <algorithm>
#include <cstdio>

namespace sf::MatchRules {

std::int32_t ChooseTeam(int othersBlue, int othersRed, int drawFrom0To9) {
    if (othersBlue < othersRed) return 1;
    if (othersBlue > othersRed) return 2;
    return drawFrom0To9 < 5 ? 1 : 2;
}

// Minutes widen past two digits: 6000 s gives "100:00".
std::string ClockText(std::int32_t seconds) {
    seconds = std::max(seconds, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
    return text;
}

// Seconds are not carried into minutes: 75 gives "00:75", and the clamp keeps two digits.
std::string RespawnText(std::int32_t seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "00:%02d", static_cast<int>(std::clamp(seconds, 0, 99)));
    return text;
}

// Variants are folded onto their base id before the range tests: 3150 becomes 3101, index 0. 3205
// gives 4 + 10 = 14, while 3199 matches nothing.
std::optional<std::int32_t> CharacterIndex(std::int32_t skinId) {
    if (skinId >= 3111 && skinId <= 3198) skinId = 3101;
    if (skinId >= 3211 && skinId <= 3298) skinId = 3201;
    if (skinId >= 3101 && skinId <= 3110) return skinId - 3101;
    if (skinId >= 3201 && skinId <= 3210) return skinId - 3201 + 10;
    return std::nullopt;
}

// A tie counts as won, including 0 to 0.
bool IsVictory(std::int32_t kills, std::int32_t deaths, std::int32_t userLevel) {
    return kills >= deaths || userLevel == 1;
}

std::string WeaponText(std::int32_t rifle, std::int32_t shortGun, std::int32_t melee, std::int32_t sniper) {
    return std::to_string(rifle) + ";" + std::to_string(shortGun) + ";" + std::to_string(melee) + ";" +
           std::to_string(sniper);
}

}  // namespace sf::MatchRules
