// The invite list every battle mode passes through once a room is joined: the
// user's friends, one invitation row each, and the play button that loads the
// room's map behind the loading screen. The friend list comes from the hub through
// `requestFriendList` and each row is the friends UI's invite entry, made by
// `makeRow`; the spinner never stays longer than five seconds, and an answer to an
// earlier opening of the list is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/RoomInviteList.h"
#include "platform/engine/Component.h"

namespace sf {

class Engine;
class Image;
class Label;

class ListFriendToInvite : public Component, public RoomInviteList {
public:
    static constexpr float kSpinnerSeconds = 5.0f;
    static constexpr const char* kPanelTemplate = "UI/Home/RoomInvite";

    // Builds the list and the loading screen from the panel file, wired to each other;
    // null (logged) when the scene has no panel file.
    static ListFriendToInvite* AddToScene(Engine& engine);

    // The friend ids in answer order; nothing when there was no answer at all.
    using FriendIdsCallback = std::function<void(const std::optional<std::vector<std::string>>&)>;

    std::string map, room;
    std::int32_t mode = 0;
    GameObject* ListFriendContent = nullptr;
    GameObject* loading360 = nullptr;
    GameObject* NoFriend = nullptr;
    GameObject* LoadingUI = nullptr;  // holds the LoadingInGameScene
    Image* LoadingBg = nullptr;
    Label* txtMapName = nullptr;
    // Asks for the user's friend list; unset, the list has no friends to show.
    std::function<void(FriendIdsCallback)> requestFriendList;
    // Adds under `content` the row inviting `friendId` into the room (map, room name, mode).
    std::function<void(Transform& content, const std::string& friendId, const std::string& map,
                       const std::string& room, std::int32_t mode)>
        makeRow;

    void SetParams(const std::string& map, const std::string& room, std::int32_t mode) override;
    void OnEnable() override;
    void OnClickPlayGame();

    std::size_t RowCount() const;

private:
    void ShowFriends(const std::optional<std::vector<std::string>>& friendIds);
    void ClearRows();

    std::uint64_t opening = 0;
};

}  // namespace sf
