/*
 * Turns a push payload into a notice about one friend's invitation and carries out the answer to
 * it. ShowPush checks the payload and passes its values to FillData, which stores them and asks
 * for the sender's record; the panel is filled and made active only when that record arrives.
 * OnClickPlay works from the stored values, and both buttons hide the panel. Callbacks hold a ref
 * instead of `this`, so an answer or click that outlives the panel does nothing.
 */
#include "home/PanelNotificationHome.h"

#include <charconv>
#include <utility>

#include "match/AvatarImage.h"
#include "home/FriendInfo.h"
#include "home/HomeController.h"
#include "match/JoinRoomManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"
#include "session/DailyMissionWidgets.h"
#include "session/Localize.h"

namespace sf {
namespace {

// Push data values are all JSON strings.
std::optional<std::int64_t> NumberOf(const nlohmann::ordered_json& data, const char* member) {
    const auto found = data.find(member);
    if (found == data.end() || !found->is_string()) return std::nullopt;
    const std::string& text = found->get_ref<const std::string&>();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole string must be the number: "12" gives 12, while "12a" stops at the "a" and gives
    // nothing, as do an empty string and a value too large for 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A missing or non-string member becomes an empty string, so a payload without a map or room still
// reaches FillData.
std::string TextOf(const nlohmann::ordered_json& data, const char* member) {
    const auto found = data.find(member);
    return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

PanelNotificationHome::~PanelNotificationHome() {
    // Clears the pointer only while it names this panel; otherwise an old panel going away would
    // unregister a newer one whose Awake has already run.
    if (staticScript == this) staticScript = nullptr;
}

// Joining goes through a public callable, so the join can be replaced without touching
// OnClickPlay.
PanelNotificationHome::PanelNotificationHome()
    : joinToRoom([](bool isDirect, const std::string& mapId, const std::string& roomName) {
          JoinRoomManager::CallJointToRoom(isDirect, mapId, roomName);
      }) {}

void PanelNotificationHome::Awake() {
    staticScript = this;
    const std::pair<const char*, void (PanelNotificationHome::*)()> handlers[] = {
        {"btnPlayNotice", &PanelNotificationHome::OnClickPlay},
        {"btnCloseNotice", &PanelNotificationHome::OnClickClose}};
    for (const auto& [name, handler] : handlers) {
        GameObject* child = FindDailyWidgetObject(gameObject().transform(), name);
        Button* button = child != nullptr ? child->GetComponent<Button>() : nullptr;
        // A layout without one of the buttons still gets the other one wired.
        if (button == nullptr) continue;
        button->onClick.AddListener([self = ref(), handler = handler] {
            if (auto* panel = static_cast<PanelNotificationHome*>(self.Get())) {
                GameMaster::PlaySoundClick();
                (panel->*handler)();
            }
        });
    }
}

void PanelNotificationHome::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

// Does nothing when the child or its Label is missing, so FillData can set every text without
// checks.
void PanelNotificationHome::SetText(const char* child, std::string text) const {
    if (GameObject* found = FindDailyWidgetObject(gameObject().transform(), child)) {
        if (auto* label = found->GetComponent<Label>()) label->SetText(std::move(text));
    }
}

void PanelNotificationHome::FillData(const std::string& friendIdIn, std::int32_t typeIn, std::int32_t modeIn,
                                     const std::string& mapIn, const std::string& roomIn,
                                     std::optional<std::int64_t> time) {
    // Stored before the request, because the answer is compared with `friendId` and the play
    // button reads the rest.
    friendId = friendIdIn;
    type = typeIn;
    mode = modeIn;
    map = mapIn;
    room = roomIn;
    time_ = time;
    GameMaster::GetUserInfoFromDB(
        friendId, [self = ref()](const std::optional<nlohmann::ordered_json>& record, const std::string& id) {
            auto* panel = static_cast<PanelNotificationHome*>(self.Get());
            // Drops answers that no longer fit. If a push from A is followed by one from B before
            // A's record arrives, `friendId` is already B, so A's name is not put on B's
            // invitation.
            if (panel == nullptr || !record || !record->is_object() || id != panel->friendId) return;
            const FriendInfoSimple info = ReadFriendInfo(id, *record, ProfileDefaults::Entry);
            panel->friendName = info.name;
            panel->friendAvatar = info.avatar;
            panel->friendLevel = info.level;
            panel->SetText("txtMsg", FormatOne(Localize::translate("PUSH_MESSAGE_BODY_TYPE_1"), info.name));
            panel->SetText("txtLevel", std::to_string(info.level));
            if (GameObject* avatar = FindDailyWidgetObject(panel->gameObject().transform(), "imgNoticeAvatar")) {
                const std::optional<std::string> icon = CharacterIconOf(info, true);
                if (auto* image = avatar->GetComponent<Image>()) {
                    // Without an icon the sprite stays as it was, and ShowAvatar still runs with
                    // the sender's avatar.
                    if (icon) image->sprite = *icon;
                    ShowAvatar(*image, info.avatar);
                }
            }
            // Activated last, so the notice appears with its texts and picture already set.
            panel->gameObject().SetActive(true);
        });
}

void PanelNotificationHome::ShowPush(const nlohmann::ordered_json& payload) {
    const auto data = payload.find("data");
    if (data == payload.end() || !data->is_object()) return;
    const std::optional<std::int64_t> pushType = NumberOf(*data, "type");
    // An empty optional differs from both numbers, so a missing or unreadable type also returns
    // here and `*pushType` below holds a value.
    if (pushType != 1 && pushType != 2) return;
    const std::optional<std::int64_t> pushMode = NumberOf(*data, "mode");
    // A missing mode becomes 0, but a missing time stays empty so that OnClickPlay can tell it
    // from a real stamp.
    FillData(TextOf(*data, "friend_id"), static_cast<std::int32_t>(*pushType),
             pushMode ? static_cast<std::int32_t>(*pushMode) : 0, TextOf(*data, "map"), TextOf(*data, "room"),
             NumberOf(*data, "time"));
}

void PanelNotificationHome::OnClickPlay() {
    std::optional<std::int64_t> age;
    // Both values are in seconds: a stamp of 1000 read at 1060 gives an age of 60. Without a stamp
    // the age stays empty and the decision is made without it.
    if (time_) age = GameMaster::MessageTimeNow() - *time_;
    const InvitationJoin join = DecideInvitationJoin(InvitationSource::Notice, type, mode, map, room, age);
    if (join.action == InvitationJoin::Action::OpenBattlePage) {
        if (HomeController* home = HomeController::staticScript) home->ShowBattleUIFromMessage();
    } else if (join.action == InvitationJoin::Action::Join) {
        StartInvitationJoin(join, joinToRoom);
    }
    // Runs for every decision, so an invitation that leads to neither action just closes the
    // notice.
    gameObject().SetActive(false);
}

void PanelNotificationHome::OnClickClose() { gameObject().SetActive(false); }

}  // namespace sf
