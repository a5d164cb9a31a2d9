// The HUD's ammunition counters of the local player (rifle 1, short gun 2,
// sniper 4), kept for the whole match so a respawn does not refill them, and
// the emergency ammo box: offered once per match to players of level 1 or 2
// whose rifle is fully empty, until it is used.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sf {

class AmmoCounters {
public:
    static constexpr std::int32_t kBoxMagazine = 20;
    static constexpr std::int32_t kBoxReserve = 130;

    struct Count {
        std::int32_t left = 0;
        std::int32_t total = 0;
    };
    struct Update {
        std::string text;           // "20/130"
        bool isShowAmmoBox = false; // the box appears with this update
    };

    // Nothing for weapon types other than 1, 2 and 4.
    std::optional<Update> UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t total,
                                           std::int32_t userLevel);
    // The ammo box button: the rifle gets 20/130; its new text. Nothing when the box is not shown.
    std::optional<std::string> UseAmmoBox();
    // A new match (and a replay): the box may show again.
    void Reset();

    std::optional<Count> Get(std::int32_t type) const;
    bool isUseResecureAmmoBox() const { return isUsed; }
    bool isShowedResecureAmmoBox() const { return isShowed; }

    static std::string Text(std::int32_t left, std::int32_t total);

private:
    std::map<std::int32_t, Count> counts;
    bool isUsed = false;
    bool isShowed = false;
};

}  // namespace sf
