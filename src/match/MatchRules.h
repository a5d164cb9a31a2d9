// The plain rules of an online match, apart from the controller that applies
// them: the automatic team choice, the clock texts, the skin-to-body mapping,
// the victory rule and the weapon text a spawn announces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sf {

namespace MatchRules {

// Team 1 when fewer others are blue than red, team 2 when more, else by the
// draw in [0, 10): below 5 team 1.
std::int32_t ChooseTeam(int othersBlue, int othersRed, int drawFrom0To9);

// "03:35" for 215 s; negative values show as 00:00.
std::string ClockText(std::int32_t seconds);
// "00:05" to "00:00" of the respawn countdown.
std::string RespawnText(std::int32_t seconds);

// The index in ListTPSCharacter of a skin item id: 3101..3110 are 0..9,
// 3201..3210 are 10..19, 3111..3198 show as 3101 and 3211..3298 as 3201;
// nothing for any other id (the spawn is dropped).
std::optional<std::int32_t> CharacterIndex(std::int32_t skinId);

// Won when the kills are at least the deaths, or always at level 1.
bool IsVictory(std::int32_t kills, std::int32_t deaths, std::int32_t userLevel);

// "rifle;shotgun;melee;sniper".
std::string WeaponText(std::int32_t rifle, std::int32_t shortGun, std::int32_t melee, std::int32_t sniper);

}  // namespace MatchRules

}  // namespace sf
