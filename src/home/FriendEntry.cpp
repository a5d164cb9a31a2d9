/*
 * Runs one row of a friends list, built from a shared template whose widgets are hidden or shown
 * by the kind fixed at construction. Awake wires the buttons and shows the set for that kind; the
 * owner then fills the row through LoadProfile, SetFriendInfor or SetMessage, which store the data
 * that the click handlers read later. Profile answers and clicks can arrive after the row is
 * destroyed, so these callbacks hold a handle and check it first. Requests go out through
 * GameMaster, and a push notice follows once the stored request or message is confirmed.
 */
#include "home/FriendEntry.h"

#include <utility>

#include "cloud/FriendMessages.h"
#include "match/AvatarImage.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/DailyMissionEvents.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

// The template's buttons, markers and stamp; each kind shows its own.
constexpr std::string_view kKindWidgets[] = {"btnAskToPlay", "imgSent",    "btnRemove", "btnSendRequest",
                                               "imgRequested", "btnAccept",  "btnReject", "btnPlay",
                                               "btnRemoveMessage", "txtStamp"};

}  // namespace

// The xorshift in ShowPicture would stay at zero forever if it started there, so the lowest bit is
// forced on: seed 0 becomes 1. Seeds 6 and 7 therefore give the same sequence.
FriendEntry::FriendEntry(Kind kind, std::uint32_t randomSeed) : entryKind(kind), randomState(randomSeed | 1u) {}

void FriendEntry::Awake() {
    WireButtons();
    switch (entryKind) {
        case Kind::Friend:
            ShowOnly({"btnAskToPlay", "btnRemove"});
            break;
        case Kind::Invite:
            ShowOnly({"btnAskToPlay"});
            break;
        case Kind::Find:
            // A find row starts with every kind widget hidden, because the relation that picks
            // between the send button and the marker arrives later with SetFriendInfor.
            ShowOnly({});
            break;
        case Kind::Request:
            ShowOnly({"btnAccept", "btnReject"});
            break;
        case Kind::Message:
            ShowOnly({"btnPlay", "btnRemoveMessage", "txtStamp"});
            break;
    }
}

void FriendEntry::WireButtons() {
    const std::pair<std::string_view, void (FriendEntry::*)()> handlers[] = {
        {"btnAskToPlay", &FriendEntry::OnClickAskToPlay},   {"btnRemove", &FriendEntry::OnClickRemoveFriend},
        {"btnSendRequest", &FriendEntry::OnClickSendRequest}, {"btnAccept", &FriendEntry::OnClickAccept},
        {"btnReject", &FriendEntry::OnClickReject},         {"btnPlay", &FriendEntry::OnClickPlay},
        {"btnRemoveMessage", &FriendEntry::OnClickRemoveMessage}, {"imgFriendAvatar", &FriendEntry::OnClickOpenProfile},
    };
    for (const auto& [name, handler] : handlers) {
        Transform* child = gameObject().transform().Find(name);
        Button* button = child != nullptr ? child->gameObject().GetComponent<Button>() : nullptr;
        // A name missing from the template, or one without a Button, is skipped, so the remaining
        // buttons still get their handlers.
        if (button == nullptr) continue;
        // The listener holds a handle instead of this, because a click may reach a row that a
        // handler has already destroyed; an empty handle makes the click do nothing, without a
        // sound.
        button->onClick.AddListener([self = ref(), handler = handler] {
            if (auto* entry = static_cast<FriendEntry*>(self.Get())) {
                GameMaster::PlaySoundClick();
                (entry->*handler)();
            }
        });
    }
}

void FriendEntry::SetChildActive(std::string_view name, bool isActive) const {
    if (Transform* child = gameObject().transform().Find(name)) child->gameObject().SetActive(isActive);
}

void FriendEntry::SetChildText(std::string_view name, std::string text) const {
    if (Transform* child = gameObject().transform().Find(name)) {
        if (auto* label = child->gameObject().GetComponent<Label>()) label->SetText(std::move(text));
    }
}

void FriendEntry::SetInteractable(std::string_view name, bool isInteractable) const {
    if (Transform* child = gameObject().transform().Find(name)) {
        if (auto* button = child->gameObject().GetComponent<Button>()) button->interactable = isInteractable;
    }
}

// Writes all ten names in kKindWidgets, hiding those not listed, so the template's own starting
// state does not matter. A name outside that table is ignored even when it is passed in.
void FriendEntry::ShowOnly(std::initializer_list<std::string_view> buttons) const {
    for (const std::string_view name : kKindWidgets) {
        bool isShown = false;
        for (const std::string_view shown : buttons) isShown = isShown || shown == name;
        SetChildActive(name, isShown);
    }
}

void FriendEntry::LoadProfile(const std::string& userId) {
    // The id is stored before the request, so a button clicked while the profile is still loading
    // already has the user to act on.
    friendInfo.id = userId;
    GameMaster::GetUserInfoFromDB(
        userId, [self = ref()](const std::optional<nlohmann::ordered_json>& record, const std::string& id) {
            auto* entry = static_cast<FriendEntry*>(self.Get());
            if (entry == nullptr) return;
            if (!record || !record->is_object()) {
                entry->gameObject().SetActive(false);
                return;
            }
            // The answer replaces the whole stored info, including the id, which is taken from the
            // callback and not from the row.
            entry->friendInfo = ReadFriendInfo(id, *record, ProfileDefaults::Entry);
            entry->ShowProfile(entry->friendInfo);
        });
}

void FriendEntry::ShowProfile(const FriendInfoSimple& info) {
    // A message row puts the sender's name into a translated sentence; the other kinds show the
    // bare name.
    if (entryKind == Kind::Message) {
        SetChildText("txtName", FormatOne(Localize::translate("FRIEND_MESSAGE_TYPE_1"), info.name));
    } else {
        SetChildText("txtName", info.name);
    }
    SetChildText("txtLevel", std::to_string(info.level));
    ShowPicture(info);
}

void FriendEntry::ShowPicture(const FriendInfoSimple& info) {
    // An even draw between the two characters, from this row's own seed.
    randomState ^= randomState << 13;
    // The shifts 13, 17 and 5 are a known full-period set for 32-bit xorshift, so their order and
    // directions must stay together. From state 1 the steps give 8193, 8193 and 270369; that is
    // odd, so CharacterIconOf receives false.
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    const std::optional<std::string> icon = CharacterIconOf(info, (randomState & 1u) == 0);
    Transform* child = gameObject().transform().Find("imgFriendAvatar");
    Image* image = child != nullptr ? child->gameObject().GetComponent<Image>() : nullptr;
    if (image == nullptr) return;
    // The character icon, or an empty sprite, is put in place before ShowAvatar gets the image, so
    // a picture from an earlier profile does not remain underneath.
    if (icon) {
        image->sprite = *icon;
    } else {
        image->sprite.clear();
    }
    ShowAvatar(*image, info.avatar);
}

void FriendEntry::SetRoom(const std::string& map, const std::string& room, std::int32_t mode) {
    roomMap = map;
    roomName = room;
    roomMode = mode;
}

// Takes a complete profile from the search result, so no load follows. Relation 2 matches neither
// comparison and leaves both the button and the marker hidden.
void FriendEntry::SetFriendInfor(const FriendInfoSimple& info, int relation) {
    friendInfo = info;
    SetChildText("txtName", info.name);
    SetChildText("txtLevel", std::to_string(info.level));
    SetChildActive("btnSendRequest", relation == 0);
    SetChildActive("imgRequested", relation == 1);
    ShowPicture(info);
}

void FriendEntry::SetMessage(const FriendMessage& message) {
    // The whole message is kept because OnClickPlay needs its room, mode and time, and
    // OnClickRemoveMessage its msgId.
    friendMessage = message;
    nlohmann::ordered_json stamp = nlohmann::ordered_json::object();
    // An unknown time leaves the object without a "time" field. If the formatter returns an empty
    // text, the UTC suffix is left off as well, so no lone suffix is displayed.
    if (message.time_) stamp["time"] = *message.time_;
    // Stamps are kept and shown in UTC, so every player reads the same time.
    const std::string shown = FormatMessageStamp(stamp);
    SetChildText("txtStamp", shown.empty() ? shown : shown + " UTC");
    LoadProfile(message.userId);
}

void FriendEntry::OnClickAskToPlay() {
    // The button gives way to the marker at once, before any answer arrives, so a second click
    // cannot send the invitation twice.
    SetChildActive("btnAskToPlay", false);
    SetChildActive("imgSent", true);
    const std::string friendId = friendInfo.id;
    if (friendId.empty()) return;
    const bool isInvite = entryKind == Kind::Invite;
    // Type 2 carries the room of an invite row, and type 1 is a plain request with empty map and
    // room and mode 0. DecideInvitationJoin accepts both types from a notice.
    const int type = isInvite ? 2 : 1;
    const std::string map = isInvite ? roomMap : std::string();
    const std::string room = isInvite ? roomName : std::string();
    const int mode = isInvite ? roomMode : 0;
    // The time is read once and passed to both the message and the push, so both give the same age
    // when the invitation is opened.
    const std::int64_t now = GameMaster::MessageTimeNow();
    GameMaster::SendAskToPlay(friendId, type, now, room, map, "", mode,
                              [friendId, type, map, room, mode, now](const std::optional<std::string>& key) {
                                  // The push names the stored message by its key, so without a key
                                  // none is sent. The lambda owns copies of its values and does
                                  // not depend on the row still existing.
                                  if (!key) return;
                                  Log("HandleSendAskToPlay msgId = " + *key);
                                  GameMaster::SendPushNotificeToFriend(friendId, GameMaster::UserId(), *key, type,
                                                                       mode, map, room, now);
                              });
    DailyMissionEvents::InvitationSent();
}

void FriendEntry::OnClickRemoveFriend() {
    GameMaster::RemoveFriend(friendInfo.id);
    // The owner is told before Destroy, while the reference it receives still points to a live
    // row.
    if (onRemoved) onRemoved(*this);
    engine().Destroy(gameObject());
}

void FriendEntry::OnClickSendRequest() {
    SetChildActive("btnSendRequest", false);
    SetChildActive("imgRequested", true);
    const std::string friendId = friendInfo.id;
    // The relay checks the pending request, so the notice follows the stored request.
    GameMaster::SendFriendRequest(friendId, [friendId](bool isStored) {
        if (isStored)
            GameMaster::SendPushNotificeFriendRequest(friendId, GameMaster::UserId(), 3, GameMaster::MessageTimeNow());
    });
    DailyMissionEvents::FriendRequestSent();
}

// Both buttons are disabled before the request goes out, so the answer cannot be given twice. The
// greyed accept button stays visible as a sign of the choice; OnClickReject does the same with the
// reject button.
void FriendEntry::OnClickAccept() {
    SetInteractable("btnAccept", false);
    SetInteractable("btnReject", false);
    SetChildActive("btnReject", false);
    const std::string friendId = friendInfo.id;
    // The accepted notice names the user whose request was accepted, and goes out
    // only once the friendship stands both ways.
    GameMaster::AcceptFriendRequest(friendId, [friendId](bool isFriend) {
        if (isFriend)
            GameMaster::SendPushNotificeAcceptFriendRequest(friendId, friendId, 4, GameMaster::MessageTimeNow());
    });
}

void FriendEntry::OnClickReject() {
    SetInteractable("btnAccept", false);
    SetInteractable("btnReject", false);
    SetChildActive("btnAccept", false);
    GameMaster::RejectFriendRequest(friendInfo.id);
}

void FriendEntry::OnClickPlay() {
    SetInteractable("btnPlay", false);
    std::optional<std::int64_t> age;
    // The age is in seconds and stays empty when the message has no readable time, which the join
    // rule treats as old. A message sent at second 1000 and opened at 1600 has age 600 and still
    // counts as fresh.
    if (friendMessage.time_) age = GameMaster::MessageTimeNow() - *friendMessage.time_;
    const InvitationJoin join = DecideInvitationJoin(InvitationSource::Message, friendMessage.type, friendMessage.mode,
                                                     friendMessage.map, friendMessage.room, age);
    // The battle page is the fallback for invitations whose room cannot be joined, such as one
    // with an unknown map.
    if (join.action == InvitationJoin::Action::OpenBattlePage) {
        if (openBattlePage) openBattlePage();
        return;
    }
    if (join.action == InvitationJoin::Action::Join) StartInvitationJoin(join, joinToRoom);
}

void FriendEntry::OnClickRemoveMessage() {
    GameMaster::RemoveOneMessage(GameMaster::UserId(), friendMessage.msgId);
    if (onRemoved) onRemoved(*this);
    engine().Destroy(gameObject());
}

void FriendEntry::OnClickOpenProfile() {
    const std::string& link = friendInfo.fbLink;
    // Links come from other players' records: only web addresses reach the browser.
    if (link.empty() || link == "null" || !IsWebAddress(link)) return;
    if (Services::Has<Device>()) Services::Get<Device>()->OpenUrl(link);
}

}  // namespace sf
