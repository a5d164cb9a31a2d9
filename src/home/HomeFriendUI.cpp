/*
 * Runs the friends page, whose messages, friends, find and request tabs share one row builder and
 * one way of loading. Opening a tab records it as the current panel, shows its objects, empties
 * its list and then asks GameMaster for data. The answer comes to a callback that adds rows only
 * if the page still exists and that tab is still the current one. Two id maps, of friends and of
 * people already asked, are refilled when the page shows, and the find tab uses them to leave
 * people out or to mark search results.
 */
#include "home/HomeFriendUI.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "home/HomeController.h"
#include "match/JoinRoomManager.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/TextInput.h"
#include "session/GameMaster.h"
#include "session/TextCase.h"

namespace sf {
namespace {

// The scene object names that belong to one tab: its panel, the list inside it and the button that
// opens it.
struct PanelNames {
    std::string_view panel, list, tab;
};
// Indexed by the numeric value of HomeFriendUI::Panel, so the rows must stay in the order of that
// enum. OpenPanel also walks exactly four of them.
constexpr PanelNames kPanels[] = {{"PanelMessage", "ListMessage", "btnTabMessage"},
                                  {"PanelListFriend", "ListFriend", "btnTabFriend"},
                                  {"PanelFindFriend", "ListFindFriend", "btnTabFind"},
                                  {"PanelFriendRequest", "ListFriendRequest", "btnTabRequest"}};

const PanelNames& NamesOf(HomeFriendUI::Panel panel) { return kPanels[static_cast<int>(panel)]; }

void JoinThroughRoomManager(bool isDirectToRoom, const std::string& map, const std::string& roomName) {
    JoinRoomManager::CallJointToRoom(isDirectToRoom, map, roomName);
}

// True only when the whole text is one number that fits. "12a" fails because parsing stops before
// the end, "3000000000" because it is out of range, and an empty text because there is nothing to
// parse.
bool IsInt32(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool IsInt64(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Cuts blanks from both ends and keeps inner ones. For "  bob " first is 2 and last is 4, so three
// characters from index 2 remain. A text of blanks only gives an empty string.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The keys of a list answer that are the ids it lists (values true).
std::vector<std::string> IdsOf(const std::optional<nlohmann::ordered_json>& answer) {
    // A failed or non-object answer gives an empty list, so callers can loop over the result
    // without a check of their own. The ids keep the order of the answer.
    std::vector<std::string> ids;
    if (!answer || !answer->is_object()) return ids;
    for (const auto& [key, value] : answer->items()) ids.push_back(key);
    return ids;
}

// Where a list's rows live: its "Content" child (what the scroll list moves), else the list.
GameObject* ContentOf(GameObject& list) {
    // Adding, clearing and reading rows all go through this choice of parent. If one of them used
    // the list itself instead, it would miss the rows the others handle.
    Transform* content = list.transform().Find("Content");
    return content != nullptr ? &content->gameObject() : &list;
}

}  // namespace

// The one seed drives both the shuffle of suggested people and the seeds handed to the rows.
HomeFriendUI::HomeFriendUI(std::uint32_t randomSeed) : joinToRoom(JoinThroughRoomManager), random(randomSeed) {}

HomeFriendUI::~HomeFriendUI() {
    // Cleared only while it still points here, so the late end of an old page doesn't unregister a
    // newer one.
    if (staticScript == this) staticScript = nullptr;
}

void HomeFriendUI::Awake() {
    staticScript = this;
    WireButtons();
    for (const PanelNames& names : kPanels) {
        GameObject* list = Find(names.list);
        if (list == nullptr) continue;
        auto* scroll = list->GetComponent<ScrollList>();
        // A scroll list already on the object is reused, which avoids adding a second one.
        if (scroll == nullptr) scroll = list->AddComponent<ScrollList>();
        scroll->spacing = 8;
        scroll->padding = 8;
        if (auto* rect = ContentOf(*list)->GetComponent<RectTransform>()) scroll->SetContent(rect);
    }
}

void HomeFriendUI::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

GameObject* HomeFriendUI::Find(std::string_view name) const { return engine().Find(name, true); }

void HomeFriendUI::SetActive(std::string_view name, bool isActive) const {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

void HomeFriendUI::WireButtons() {
    const std::pair<std::string_view, void (HomeFriendUI::*)()> handlers[] = {
        {"btnTabMessage", &HomeFriendUI::ShowPanelListMessage},
        {"btnTabFriend", &HomeFriendUI::ShowPanelListFriendUI},
        {"btnTabFind", &HomeFriendUI::ShowPanelFindFriendUI},
        {"btnTabRequest", &HomeFriendUI::ShowPanelFriendRequestUI},
        {"btnSearchFriend", &HomeFriendUI::OnClickSearchFriend},
        {"btnClearAllMessage", &HomeFriendUI::OnClickClearAllMessage},
    };
    for (const auto& [name, handler] : handlers) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) continue;
        // The page is looked up again at each click through its reference, so a click that
        // outlives the page does nothing.
        button->onClick.AddListener([self = ref(), handler = handler] {
            if (auto* page = static_cast<HomeFriendUI*>(self.Get())) {
                GameMaster::PlaySoundClick();
                (page->*handler)();
            }
        });
    }
}

// The maps are requested first because the find tab filters by them. Both requests answer through
// callbacks, so the message tab opens without waiting.
void HomeFriendUI::OnShow() {
    RefreshMaps();
    ShowPanelListMessage();
}

void HomeFriendUI::OnHide() {
    if (HomeController* home = HomeController::staticScript) {
        home->HideNewMsgIcon();
        home->SetNewMsgNumber(0);
    }
}

void HomeFriendUI::RefreshMaps() {
    // A failed read keeps what the page knew; an answer without entries means the
    // last friend or request is gone, so the map empties.
    const auto refill = [self = ref()](std::map<std::string, bool> HomeFriendUI::*map) {
        // Taking the map as a member pointer lets one handler serve both lists.
        return [self, map](const std::optional<nlohmann::ordered_json>& answer) {
            auto* page = static_cast<HomeFriendUI*>(self.Get());
            if (page == nullptr || !answer || !answer->is_object()) return;
            (page->*map).clear();
            for (const std::string& id : IdsOf(answer)) (page->*map).emplace(id, true);
        };
    };
    GameMaster::GetListFriend(refill(&HomeFriendUI::listFriendOfUser));
    GameMaster::GetListFriendRequested(refill(&HomeFriendUI::listFriendRequested));
}

// Zeroes the stored count, then borrows OnHide to clear the icon and number on the home as well.
// The page itself stays open.
void HomeFriendUI::ClearUnreadCount() {
    GameMaster::SetMsgNumber(GameMaster::UserId(), 0);
    OnHide();
}

void HomeFriendUI::OpenPanel(Panel which) {
    // Set before any request goes out, since the callbacks compare against it to drop answers for
    // a tab the player has left.
    panel = which;
    for (int i = 0; i < 4; ++i) {
        const bool isShown = i == static_cast<int>(which);
        SetActive(kPanels[i].panel, isShown);
        if (GameObject* tab = Find(kPanels[i].tab)) {
            if (Transform* selected = tab->transform().Find("selected")) selected->gameObject().SetActive(isShown);
        }
    }
    // Emptied before the new data arrives, so the list stays empty if the request fails.
    ClearList(which);
}

void HomeFriendUI::ClearList(Panel of) {
    GameObject* list = Find(NamesOf(of).list);
    if (list == nullptr) return;
    Transform& content = ContentOf(*list)->transform();
    // Taken off the list at once, so rows added now are the only ones it holds.
    std::vector<GameObject*> rows;
    // The rows are collected before any is detached, because detaching shifts the child indexes.
    // With three rows, removing index 0 and moving on to index 1 would skip the second row.
    for (std::size_t i = 0; i < content.childCount(); ++i) rows.push_back(&content.GetChild(i)->gameObject());
    for (GameObject* row : rows) {
        row->transform().SetParent(nullptr, false);
        row->SetActive(false);
        engine().Destroy(*row);
    }
}

// Children without a FriendEntry are passed over. The rows still belong to the scene, so the
// pointers must not be kept across a ClearList.
std::vector<FriendEntry*> HomeFriendUI::Entries(Panel of) const {
    std::vector<FriendEntry*> entries;
    GameObject* list = Find(NamesOf(of).list);
    if (list == nullptr) return entries;
    const Transform& content = ContentOf(*list)->transform();
    for (std::size_t i = 0; i < content.childCount(); ++i) {
        if (auto* entry = content.GetChild(i)->gameObject().GetComponent<FriendEntry>()) entries.push_back(entry);
    }
    return entries;
}

// Appends one row to the tab's list and connects it to the page. Returns null when the list is
// absent or the template can't be instantiated, so callers check before filling the row.
FriendEntry* HomeFriendUI::AddEntry(Panel to, FriendEntry::Kind kind) {
    GameObject* list = Find(NamesOf(to).list);
    if (list == nullptr) {
        LogError("Friends page: no list " + std::string(NamesOf(to).list));
        return nullptr;
    }
    GameObject* row = engine().Instantiate(kFriendEntryTemplate, Vector3{}, Quaternion::Identity(),
                                           &ContentOf(*list)->transform());
    if (row == nullptr) return nullptr;
    auto* entry = row->AddComponent<FriendEntry>(kind, static_cast<std::uint32_t>(random()));
    // The row asks the page for its joinToRoom at the moment of the call, so replacing the page's
    // function also affects rows that already exist.
    entry->joinToRoom = [self = ref()](bool isDirect, const std::string& map, const std::string& room) {
        if (auto* page = static_cast<HomeFriendUI*>(self.Get()); page != nullptr && page->joinToRoom)
            page->joinToRoom(isDirect, map, room);
    };
    entry->openBattlePage = [] {
        if (HomeController* home = HomeController::staticScript) home->ShowBattleUIFromMessage();
    };
    return entry;
}

void HomeFriendUI::ShowPanelListMessage() {
    OpenPanel(Panel::Messages);
    ClearUnreadCount();
    GameMaster::GetListFriendMessage([self = ref()](const std::optional<nlohmann::ordered_json>& answer) {
        auto* page = static_cast<HomeFriendUI*>(self.Get());
        if (page == nullptr || !answer || !answer->is_object() || page->panel != Panel::Messages) return;
        std::vector<FriendMessage> messages;
        for (const auto& [key, value] : answer->items()) {
            // Records that can't be read as a message are skipped, and the rest still show.
            if (std::optional<FriendMessage> message = ReadFriendMessage(key, value)) messages.push_back(*message);
        }
        // The newest (last in the answer) first.
        std::reverse(messages.begin(), messages.end());
        for (const FriendMessage& message : messages) {
            if (FriendEntry* entry = page->AddEntry(Panel::Messages, FriendEntry::Kind::Message))
                entry->SetMessage(message);
        }
    });
}

void HomeFriendUI::OnClickClearAllMessage() {
    // The rows go at once, without waiting for the stored messages to be cleared.
    ClearList(Panel::Messages);
    GameMaster::ClearAllMessage(GameMaster::UserId());
}

void HomeFriendUI::ShowPanelListFriendUI() {
    OpenPanel(Panel::Friends);
    GameMaster::GetListFriend([self = ref()](const std::optional<nlohmann::ordered_json>& answer) {
        auto* page = static_cast<HomeFriendUI*>(self.Get());
        if (page == nullptr || !answer || page->panel != Panel::Friends) return;
        // The answer is also the current friend list, so the map is rebuilt together with the
        // rows.
        page->listFriendOfUser.clear();
        for (const std::string& id : IdsOf(answer)) {
            page->listFriendOfUser.emplace(id, true);
            if (FriendEntry* entry = page->AddEntry(Panel::Friends, FriendEntry::Kind::Friend)) {
                // The answer gives only ids, so each row loads its own profile.
                entry->LoadProfile(id);
                // Dropping the id from the map lets the find tab suggest this person again without
                // a new read of the friend list.
                entry->onRemoved = [self = page->ref()](FriendEntry& removed) {
                    if (auto* owner = static_cast<HomeFriendUI*>(self.Get()))
                        owner->listFriendOfUser.erase(removed.info().id);
                };
            }
        }
    });
}

void HomeFriendUI::ShowPanelFindFriendUI() {
    OpenPanel(Panel::Find);
    GameMaster::GetTopUsers([self = ref()](const std::optional<nlohmann::ordered_json>& answer) {
        auto* page = static_cast<HomeFriendUI*>(self.Get());
        if (page == nullptr || !answer || !answer->is_object() || page->panel != Panel::Find) return;
        const std::string me = GameMaster::UserId();
        std::vector<FriendInfoSimple> candidates;
        for (const auto& [key, value] : answer->items()) {
            // Keys that aren't 32-bit numbers, values that aren't records and the player's own id
            // are left out.
            if (!IsInt32(key) || !value.is_object() || key == me) continue;
            if (page->listFriendOfUser.contains(key) || page->listFriendRequested.contains(key)) continue;
            candidates.push_back(ReadFriendInfo(key, value, ProfileDefaults::Entry));
        }
        // Shuffled before the cut, so the rows kept are a random pick from all candidates. Cutting
        // first would keep offering the same leading entries in a different order.
        std::shuffle(candidates.begin(), candidates.end(), page->random);
        if (candidates.size() > kMaximumFindEntries) candidates.resize(kMaximumFindEntries);
        for (const FriendInfoSimple& info : candidates) {
            if (FriendEntry* entry = page->AddEntry(Panel::Find, FriendEntry::Kind::Find))
                entry->SetFriendInfor(info, 0);
        }
    });
}

void HomeFriendUI::OnClickSearchFriend() {
    // Opening the panel already empties its list. The separate clear below covers a search made
    // while the find tab is open, and it runs even when the typed text turns out blank.
    if (panel != Panel::Find) OpenPanel(Panel::Find);
    ClearList(Panel::Find);
    TextInput* input = nullptr;
    if (GameObject* object = Find("inputSearchFriend")) input = object->GetComponent<TextInput>();
    if (input == nullptr) return;
    const std::string typed = ToLowerText(Trim(input->text()));
    if (typed.empty()) return;
    input->SetText("");
    auto show = [self = ref()](const std::optional<nlohmann::ordered_json>& answer) {
        auto* page = static_cast<HomeFriendUI*>(self.Get());
        if (page == nullptr || !answer || !answer->is_object() || page->panel != Panel::Find) return;
        const std::string me = GameMaster::UserId();
        for (const auto& [key, value] : answer->items()) {
            // A searched id without a record answers with a null value.
            if (!value.is_object()) continue;
            // Relation 2 is the player or a friend, 1 is someone already asked and 0 is anyone
            // else. The friend test comes first, so an id found in both maps gets 2.
            const int relation = key == me || page->listFriendOfUser.contains(key) ? 2
                                 : page->listFriendRequested.contains(key)        ? 1
                                                                                   : 0;
            if (FriendEntry* entry = page->AddEntry(Panel::Find, FriendEntry::Kind::Find))
                entry->SetFriendInfor(ReadFriendInfo(key, value, ProfileDefaults::Search), relation);
        }
    };
    // Text that is wholly a 64-bit number is searched as an id, anything else as a name. "12345"
    // goes to the id search and "bob7" to the name search, as does a run of digits too long for 64
    // bits.
    if (IsInt64(typed)) {
        GameMaster::FindUserByIdFromDB(typed, std::move(show));
    } else {
        GameMaster::FindUserByNameFromDB(typed, std::move(show));
    }
}

void HomeFriendUI::ShowPanelFriendRequestUI() {
    OpenPanel(Panel::Requests);
    GameMaster::GetListFriendRequest([self = ref()](const std::optional<nlohmann::ordered_json>& answer) {
        auto* page = static_cast<HomeFriendUI*>(self.Get());
        if (page == nullptr || page->panel != Panel::Requests) return;
        // A failed answer yields no ids here, so the list simply stays empty.
        for (const std::string& id : IdsOf(answer)) {
            if (FriendEntry* entry = page->AddEntry(Panel::Requests, FriendEntry::Kind::Request))
                entry->LoadProfile(id);
        }
    });
}

}  // namespace sf
