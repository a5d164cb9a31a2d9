// The players-met panel of the result screen and its rows (ItemFriendIngame):
// one row per player met, in order, built from "UI/Match/ItemFriendIngame"
// under the panel's "FriendListContent". The request button shows for a
// player who is neither a friend nor already asked, the requested mark for one
// already asked, neither for a friend. Each row reads its user's record through
// PlayersMetSocial; no record (or no service) hides the row. A request swaps the
// button for the mark at once and is sent once.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "match/PlayersMet.h"
#include "platform/engine/Component.h"

namespace sf {

class ItemFriendIngame : public Component {
public:
    std::string friendId;
    std::string friendName;
    std::string friendAvatar;
    std::string friendLink;
    std::int32_t friendLevel = 1;
    std::int32_t itemPolicerId = 0;
    std::int32_t itemGangsterId = 0;
    std::int32_t relation = PlayersMet::kNeither;

    void Setup(const PlayersMet::Entry& entry, std::mt19937& random);
    void OnClickRequest();
    void OnClickOpenProfile();
    bool IsRecordShown() const { return isRecordShown; }

private:
    void ShowRecord(const FriendInfoSimple& record, std::mt19937& random);
    void SetText(const std::string& child, const std::string& text);
    GameObject* Child(const std::string& name);

    bool isRequestSent = false;
    bool isRecordShown = false;
};

class PlayersMetList : public Component {
public:
    static constexpr const char* kRowTemplate = "UI/Match/ItemFriendIngame";
    static constexpr const char* kSocialHost = "facebook.com";

    // Replaces the rows with one per entry.
    void Show(const std::vector<PlayersMet::Entry>& entries);
    const std::vector<ObjectRef<GameObject>>& Rows() const { return rows; }

private:
    std::vector<ObjectRef<GameObject>> rows;
    std::mt19937 random{std::random_device{}()};
};

}  // namespace sf
