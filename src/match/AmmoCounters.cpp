/*
 * Keeps the magazine and reserve counts per weapon type, makes their display text, and decides
 * when to offer the ammo box. An update may raise the offer, UseAmmoBox redeems it, and Reset
 * allows a new one.
 */
#include "match/AmmoCounters.h"

namespace sf {

std::string AmmoCounters::Text(std::int32_t left, std::int32_t total) {
    return std::to_string(left) + "/" + std::to_string(total);
}

std::optional<AmmoCounters::Update> AmmoCounters::UpdateBulletLeft(std::int32_t type, std::int32_t left,
                                                                   std::int32_t total, std::int32_t userLevel) {
    if (type != 1 && type != 2 && type != 4) return std::nullopt;
    counts[type] = {left, total};
    Update update{Text(left, total), false};
    // Offered once until Reset, when type 1 runs out completely at level 2 or below; "0/5" does
    // not qualify.
    if (type == 1 && left == 0 && total == 0 && userLevel <= 2 && !isUsed && !isShowed) {
        isShowed = true;
        update.isShowAmmoBox = true;
    }
    return update;
}

std::optional<std::string> AmmoCounters::UseAmmoBox() {
    // Needs an open offer, so a second call returns nothing and refills nothing.
    if (!isShowed) return std::nullopt;
    counts[1] = {kBoxMagazine, kBoxReserve};
    isShowed = false;
    isUsed = true;
    return Text(kBoxMagazine, kBoxReserve);
}

void AmmoCounters::Reset() {
    counts.clear();
    isUsed = isShowed = false;
}

std::optional<AmmoCounters::Count> AmmoCounters::Get(std::int32_t type) const {
    const auto found = counts.find(type);
    if (found == counts.end()) return std::nullopt;
    return found->second;
}

}  // namespace sf
