#include "match/PlayersMet.h"

#include <cstdio>

namespace sf::PlayersMet {

std::vector<Entry> Relations(const std::vector<std::string>& idsMet, const std::string& ownId,
                             const std::map<std::string, bool>& friends,
                             const std::map<std::string, bool>& requested) {
    std::vector<Entry> entries;
    for (const std::string& id : idsMet) {
        if (id == ownId) continue;
        const auto isIn = [&id](const std::map<std::string, bool>& list) {
            const auto found = list.find(id);
            return found != list.end() && found->second;
        };
        entries.push_back({id, isIn(friends) ? kFriend : isIn(requested) ? kRequested : kNeither});
    }
    return entries;
}

std::optional<std::string> OutfitIcon(const PlayerMetRecord& record, const std::function<std::size_t(std::size_t)>& draw) {
    const bool isPolicer = draw(2) == 0;
    std::int32_t id = isPolicer ? record.policerInUse : record.gangsterInUse;
    if (id <= 0) id = isPolicer ? record.gangsterInUse : record.policerInUse;
    if (id <= 0) return std::nullopt;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(id));
    return std::string("Char_Icons/Char_Icon_") + digits;
}

}  // namespace sf::PlayersMet
