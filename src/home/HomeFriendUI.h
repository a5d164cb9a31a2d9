// The friends page of the home: four panels — the player's messages (the default),
// the friend list, find friends (a random pick of recent players and a search by id
// or name) and the friend requests received — each a list of FriendEntry rows that
// are rebuilt whenever their panel is shown. Showing the page refreshes the friend
// and sent-request maps and clears the unread count. Every cloud call is a hub
// operation; answers arrive later and never block input.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "home/FriendEntry.h"
#include "platform/engine/Component.h"

namespace sf {

class GameObject;

class HomeFriendUI : public Component {
public:
    static inline HomeFriendUI* staticScript = nullptr;
    static constexpr std::size_t kMaximumFindEntries = 10;
    enum class Panel { Messages, Friends, Find, Requests };

    explicit HomeFriendUI(std::uint32_t randomSeed = std::random_device{}());
    ~HomeFriendUI() override;
    void Awake() override;
    void OnDestroy() override;

    // The page became visible (from the home's ShowFriendUI) or was hidden.
    void OnShow();
    void OnHide();

    void ShowPanelListMessage();
    void ShowPanelListFriendUI();
    void ShowPanelFindFriendUI();
    void ShowPanelFriendRequestUI();
    void OnClickSearchFriend();
    void OnClickClearAllMessage();

    Panel shownPanel() const { return panel; }
    // The live rows of a panel, in list order.
    std::vector<FriendEntry*> Entries(Panel of) const;

    std::map<std::string, bool> listFriendOfUser;
    std::map<std::string, bool> listFriendRequested;
    // Joins a room from a message; the room manager by default.
    FriendEntry::JoinToRoom joinToRoom;

private:
    GameObject* Find(std::string_view name) const;
    void SetActive(std::string_view name, bool isActive) const;
    void WireButtons();
    void OpenPanel(Panel which);
    void ClearList(Panel of);
    FriendEntry* AddEntry(Panel to, FriendEntry::Kind kind);
    void RefreshMaps();
    void ClearUnreadCount();

    std::mt19937 random;
    Panel panel = Panel::Messages;
};

}  // namespace sf
