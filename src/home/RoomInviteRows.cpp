/*
 * Supplies an invite list with its two callbacks, one that fetches the friend ids and one that
 * builds a row for an id. Both are only stored here and run when the list calls them, so `engine`
 * must outlive the list's use of them.
 */
#include "home/RoomInviteRows.h"

#include <memory>

#include "home/FriendEntry.h"
#include "match/ListFriendToInvite.h"
#include "platform/engine/Engine.h"
#include "session/GameMaster.h"

namespace sf {

void ConnectRoomInviteRows(Engine& engine, ListFriendToInvite& list, std::uint32_t randomSeed) {
    list.requestFriendList = [](ListFriendToInvite::FriendIdsCallback answer) {
        GameMaster::GetListFriend([answer = std::move(answer)](const std::optional<nlohmann::ordered_json>& friends) {
            // A failed read answers with nothing, while a result that is not an object answers
            // with an empty list.
            if (!friends) return answer(std::nullopt);
            std::vector<std::string> ids;
            if (friends->is_object()) {
                for (const auto& [id, value] : friends->items()) ids.push_back(id);
            }
            answer(ids);
        });
    };
    // Shared so that copies of the callback keep one counter: from 5, the rows get 5, 6, 7.
    auto seed = std::make_shared<std::uint32_t>(randomSeed);
    list.makeRow = [&engine, seed](Transform& content, const std::string& friendId, const std::string& map,
                                   const std::string& room, std::int32_t mode) {
        GameObject* row = engine.Instantiate(kFriendEntryTemplate, Vector3{}, Quaternion::Identity(), &content);
        if (row == nullptr) return;
        auto* entry = row->AddComponent<FriendEntry>(FriendEntry::Kind::Invite, (*seed)++);
        entry->SetRoom(map, room, mode);
        entry->LoadProfile(friendId);
    };
}

}  // namespace sf
