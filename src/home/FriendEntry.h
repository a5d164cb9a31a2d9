// One row of the friends page or of a room's invite list: it loads the other
// player's public profile by user id (or is given it, for search results) and
// offers the actions of its kind — ask to play (friend), invite into the room
// (invite), remove (friend), send a request (find), accept or refuse (request),
// play or delete (message) — and opening the player's social link. The row hides
// itself when the player has no record. Built from the "UI/Home/FriendEntry" template.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "home/FriendInfo.h"
#include "platform/engine/Component.h"

namespace sf {

inline constexpr const char* kFriendEntryTemplate = "UI/Home/FriendEntry";

class FriendEntry : public Component {
public:
    enum class Kind { Friend, Invite, Find, Request, Message };
    // Joins a room (isDirectToRoom, map, roomName).
    using JoinToRoom = std::function<void(bool, const std::string&, const std::string&)>;

    FriendEntry(Kind kind, std::uint32_t randomSeed);
    void Awake() override;

    // Stores the id and loads the profile (friend, invite, request entries).
    void LoadProfile(const std::string& userId);
    // The room an invite entry invites into.
    void SetRoom(const std::string& map, const std::string& room, std::int32_t mode);
    // A find entry: relation 0 stranger (send button), 1 request sent (marker), 2 self or friend.
    void SetFriendInfor(const FriendInfoSimple& info, int relation);
    // A message entry: its stamp, then the sender's profile.
    void SetMessage(const FriendMessage& message);

    void OnClickAskToPlay();
    void OnClickRemoveFriend();
    void OnClickSendRequest();
    void OnClickAccept();
    void OnClickReject();
    void OnClickPlay();
    void OnClickRemoveMessage();
    void OnClickOpenProfile();

    Kind kind() const { return entryKind; }
    const FriendInfoSimple& info() const { return friendInfo; }
    const FriendMessage& message() const { return friendMessage; }
    JoinToRoom joinToRoom;
    // Opens the battle page over the friends page (the home's ShowBattleUIFromMessage).
    std::function<void()> openBattlePage;
    // Runs once this row is gone (removed friend, deleted message).
    std::function<void(FriendEntry&)> onRemoved;

private:
    void ShowProfile(const FriendInfoSimple& info);
    void ShowPicture(const FriendInfoSimple& info);
    void SetChildActive(std::string_view name, bool isActive) const;
    void SetChildText(std::string_view name, std::string text) const;
    void SetInteractable(std::string_view name, bool isInteractable) const;
    void ShowOnly(std::initializer_list<std::string_view> buttons) const;
    void WireButtons();

    const Kind entryKind;
    std::uint32_t randomState;
    FriendInfoSimple friendInfo;
    FriendMessage friendMessage;
    std::string roomMap, roomName;
    std::int32_t roomMode = 0;
};

}  // namespace sf
