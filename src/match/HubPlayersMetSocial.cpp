#include "match/HubPlayersMetSocial.h"

#include <utility>

#include "session/GameMaster.h"

namespace sf {
namespace {

// A list node holds one member per user id, whatever its value, as the friends page reads it.
std::map<std::string, bool> FlagsOf(const std::optional<nlohmann::ordered_json>& list) {
    std::map<std::string, bool> flags;
    if (!list || !list->is_object()) return flags;
    for (const auto& [userId, value] : list->items()) flags[userId] = true;
    return flags;
}

}  // namespace

void HubPlayersMetSocial::GetListFriend(std::function<void(std::map<std::string, bool>)> onDone) {
    GameMaster::GetListFriend([onDone = std::move(onDone)](const auto& list) { onDone(FlagsOf(list)); });
}

void HubPlayersMetSocial::GetListFriendRequested(std::function<void(std::map<std::string, bool>)> onDone) {
    GameMaster::GetListFriendRequested([onDone = std::move(onDone)](const auto& list) { onDone(FlagsOf(list)); });
}

void HubPlayersMetSocial::FindUser(const std::string& userId,
                                   std::function<void(std::optional<FriendInfoSimple>)> onDone) {
    GameMaster::FindUserByIdFromDB(userId, [userId, onDone = std::move(onDone)](const auto& record) {
        if (!record || !record->is_object()) {
            onDone(std::nullopt);
            return;
        }
        onDone(ReadFriendInfo(userId, *record, ProfileDefaults::Entry));
    });
}

void HubPlayersMetSocial::SendFriendRequest(const std::string& userId) {
    // The relay checks the pending request, so the notice follows the stored request.
    GameMaster::SendFriendRequest(userId, [userId](bool isStored) {
        if (isStored)
            GameMaster::SendPushNotificeFriendRequest(userId, GameMaster::UserId(), 3, GameMaster::MessageTimeNow());
    });
}

}  // namespace sf
