/*
 * Builds the rows of players met and fills each one when its record arrives. Show removes the old
 * rows, creates new ones from the template and passes each entry to ItemFriendIngame::Setup, which
 * wires the buttons, hides the row and asks PlayersMetSocial for the user. The reply leads to
 * ShowRecord, which fills the texts and picture and reveals the row. The list's random generator
 * is shared by all its rows.
 */
#include "match/PlayersMetList.h"

#include <string_view>

#include "match/AvatarDownload.h"
#include "match/AvatarImage.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "session/DailyMissionEvents.h"
#include "session/GameMaster.h"

namespace sf {

namespace {

// Canvas units from one row's top to the next.
constexpr float kRowStep = 92;

// Looks through the whole subtree, so a row's parts may be nested at any depth; a child's own
// subtree is searched before its next sibling.
GameObject* FindChild(GameObject& root, std::string_view name) {
    const Transform& transform = root.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        GameObject& object = transform.GetChild(i)->gameObject();
        if (object.name() == name) return &object;
        if (GameObject* deeper = FindChild(object, name)) return deeper;
    }
    return nullptr;
}

}  // namespace

GameObject* ItemFriendIngame::Child(const std::string& name) { return FindChild(gameObject(), name); }

void ItemFriendIngame::SetText(const std::string& child, const std::string& text) {
    if (GameObject* object = Child(child)) {
        if (Label* label = object->GetComponent<Label>()) label->SetText(text);
    }
}

// Meant to run once per row, as Show does right after adding the component: the click listeners
// are added on every call, so a second one would double them.
void ItemFriendIngame::Setup(const PlayersMet::Entry& entry, std::mt19937& random) {
    friendId = entry.userId;
    relation = entry.relation;
    if (GameObject* request = Child("btnRequest")) {
        request->SetActive(relation == PlayersMet::kNeither);
        if (Button* button = request->GetComponent<Button>()) button->onClick.AddListener([this] { OnClickRequest(); });
    }
    if (GameObject* requested = Child("btnRequested")) requested->SetActive(relation == PlayersMet::kRequested);
    if (GameObject* profile = Child("btnOpenProfile")) {
        if (Button* button = profile->GetComponent<Button>()) button->onClick.AddListener([this] { OnClickOpenProfile(); });
    }
    // The row waits hidden for its record.
    gameObject().SetActive(false);
    if (!Services::Has<PlayersMetSocial>()) return;
    // The row is already hidden at this point, so even a reply that arrives within this call can
    // reveal it.
    Services::Get<PlayersMetSocial>()->FindUser(
        friendId, [self = ref(), this, &random](std::optional<FriendInfoSimple> record) {
            // The reply may come after Show has destroyed the row, so the reference is tested
            // before any member is touched. Without a record the row simply stays hidden.
            if (!self || !record) return;
            ShowRecord(*record, random);
        });
}

// Keeps the record's fields for the later profile click, then shows the row. An even random draw
// is handed to CharacterIconOf as its second argument when choosing the icon.
void ItemFriendIngame::ShowRecord(const FriendInfoSimple& record, std::mt19937& random) {
    friendName = record.name;
    friendAvatar = record.avatar;
    friendLink = record.fbLink;
    friendLevel = record.level;
    itemPolicerId = record.policeId;
    itemGangsterId = record.gangsterId;
    isRecordShown = true;
    gameObject().SetActive(true);
    // Names are shown as sent: the label draws no markup.
    SetText("txtFriendName", friendName);
    SetText("txtFriendLevel", std::to_string(friendLevel));
    // The outfit icon shows until the downloaded avatar replaces it (and stays when the download fails).
    const auto icon = CharacterIconOf(record, std::uniform_int_distribution<int>(0, 1)(random) == 0);
    if (GameObject* avatar = Child("imgFriendAvatar")) {
        // With neither an icon nor an avatar there is nothing to draw, so the picture is hidden.
        avatar->SetActive(icon.has_value() || !friendAvatar.empty());
        Image* image = avatar->GetComponent<Image>();
        if (image && icon) image->sprite = *icon;
        if (image) ShowAvatar(*image, friendAvatar);
    }
}

void ItemFriendIngame::OnClickRequest() {
    // Refuses friends and players already asked as well as a second click, so one row sends at
    // most one request.
    if (isRequestSent || relation != PlayersMet::kNeither) return;
    isRequestSent = true;
    GameMaster::PlaySoundClick();
    if (GameObject* request = Child("btnRequest")) request->SetActive(false);
    if (GameObject* requested = Child("btnRequested")) requested->SetActive(true);
    // The relation follows the swapped button, so other readers of this public field see the
    // request as made.
    relation = PlayersMet::kRequested;
    if (!friendId.empty() && Services::Has<PlayersMetSocial>())
        Services::Get<PlayersMetSocial>()->SendFriendRequest(friendId);
    DailyMissionEvents::FriendRequestSent();
}

void ItemFriendIngame::OnClickOpenProfile() {
    // The text "null" is treated like an empty link. Both are ignored silently, before the click
    // sound.
    if (friendLink.empty() || friendLink == "null") return;
    GameMaster::PlaySoundClick();
    // Another user's link is outside input: only an https page of the social host opens.
    if (!IsSocialProfileLink(friendLink, PlayersMetList::kSocialHost)) {
        Log("Players met: profile link refused");
        return;
    }
    if (Services::Has<Device>()) Services::Get<Device>()->OpenUrl(friendLink);
}

void PlayersMetList::Show(const std::vector<PlayersMet::Entry>& entries) {
    for (const ObjectRef<GameObject>& row : rows) {
        // A row may already have gone by other means; its reference then gives null and is
        // skipped.
        if (GameObject* object = row.Get()) Destroy(*object);
    }
    rows.clear();
    GameObject* content = FindChild(gameObject(), "FriendListContent");
    // Without a content object the rows hang directly below the panel.
    Transform* parent = content ? &content->transform() : &transform();
    for (const PlayersMet::Entry& entry : entries) {
        GameObject* row = engine().templates().Contains(kRowTemplate)
                              ? engine().Instantiate(kRowTemplate, {}, Quaternion::Identity(), parent)
                              : nullptr;
        if (!row) {
            LogError(std::string("Players met: no row template ") + kRowTemplate);
            // The template is the same for every entry, so there is no use in trying the rest.
            return;
        }
        // The row count before this row is added serves as its index, which is why push_back comes
        // last: the first row sits at 0, the third at -184.
        if (RectTransform* rect = row->GetComponent<RectTransform>())
            rect->SetAnchoredPosition({0, -kRowStep * static_cast<float>(rows.size())});
        row->AddComponent<ItemFriendIngame>()->Setup(entry, random);
        rows.push_back(row->ref());
    }
}

}  // namespace sf
