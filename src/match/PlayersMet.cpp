/*
 * Gives each met id one relation from the two lists, with friendship winning over a pending
 * request, so an id found in both is listed as a friend.
 */
#include "match/PlayersMet.h"

namespace sf::PlayersMet {

std::vector<Entry> Relations(const std::vector<std::string>& idsMet, const std::string& ownId,
                             const std::map<std::string, bool>& friends,
                             const std::map<std::string, bool>& requested) {
    std::vector<Entry> entries;
    for (const std::string& id : idsMet) {
        if (id == ownId) continue;
        const auto isIn = [&id](const std::map<std::string, bool>& list) {
            const auto found = list.find(id);
            // An id stored with the value false counts as not listed.
            return found != list.end() && found->second;
        };
        entries.push_back({id, isIn(friends) ? kFriend : isIn(requested) ? kRequested : kNeither});
    }
    return entries;
}

}  // namespace sf::PlayersMet
