/*
 * Picks the death cry clip from the victim's distance and outfit.
 */
#include "match/DeathVoice.h"

namespace sf::DeathVoice {

bool IsFemaleOutfit(std::int32_t id) {
    return (id >= 3106 && id <= 3110) || (id >= 3204 && id <= 3207) || id == 3209;
}

std::optional<std::string> ClipFor(Vector3 victim, Vector3 camera, std::int32_t characterId,
                                   const std::function<std::size_t(std::size_t)>& draw) {
    const Vector3 offset = victim - camera;
    const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
    // A non-finite position fails this test too.
    if (!(squared < kHearingSquared)) return std::nullopt;
    if (IsFemaleOutfit(characterId)) return std::string("Death_Female_1");
    // The modulo keeps the number within 1 to 6 even if draw returns too much: 5 gives
    // "Death_Male_6", and 6 wraps to "Death_Male_1".
    return "Death_Male_" + std::to_string(draw(kMaleClips) % kMaleClips + 1);
}

}  // namespace sf::DeathVoice
