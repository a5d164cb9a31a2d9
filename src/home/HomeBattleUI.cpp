/*
 * Drives the home's battle page: three tabs (team, deathmatch, friend rooms), the map lists, and
 * the buttons that start, create or join a room. The choices live mostly in GameMaster (battle
 * mode, map id, room key, friend mode), so a tab or map tap writes them there and a start button
 * reads them back and goes through Join. Awake wires the buttons and fits wide screens; OnShow
 * then opens the team tab. Friend rooms pass through four step panels, and opening step 3 draws
 * the key that the create and copy buttons use.
 */
#include "home/HomeBattleUI.h"


#include "home/HomeController.h"
#include "match/JoinRoomManager.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr const char* kDeathmatchMap = "Map_50";
// These four tables run in parallel and are indexed by battle mode minus 1, so their order must
// stay team, deathmatch, friend rooms.
constexpr std::string_view kTabs[3] = {"btnTeam", "btnDeathMatch", "btnFriendDrovik"};
constexpr std::string_view kActiveTabs[3] = {"btnTeamActive", "btnDeathModeActive", "btnFriendDrovikActive"};
constexpr std::string_view kPanels[3] = {"TeamUI", "DeathMatchUI", "FriendDrovikUI"};
constexpr std::string_view kTabEvents[3] = {"open_tab_teamdrovik", "open_tab_deadmatch", "open_tab_drovik"};

// Asks Has first, so callers get null for an unregistered service and can skip their work.
template <class T>
T* FindService() {
    return Services::Has<T>() ? Services::Get<T>() : nullptr;
}

// The default join action set by the constructor. Without a room manager the tap only logs an
// error and the page stays as it is.
void JoinThroughRoomManager(bool isDirectToRoom, const std::string& map, const std::string& roomName) {
    if (JoinRoomManager* manager = JoinRoomManager::staticScript) {
        manager->JoinToRoom(isDirectToRoom, map, roomName);
    } else {
        LogError("Battle page: no room manager to join a room on " + (map.empty() ? "any map" : map));
    }
}

}  // namespace

// Both bounds are inclusive. The generator belongs to the page, so one seed gives one repeatable
// sequence of keys.
std::string HomeBattleUI::DrawRoomKey(std::mt19937& random) {
    // From 100000 the key always has six digits, so no zero padding is needed.
    std::uniform_int_distribution<int> digits(100000, 999999);
    return std::to_string(digits(random));
}

HomeBattleUI::HomeBattleUI(std::uint32_t randomSeed) : joinToRoom(JoinThroughRoomManager), random(randomSeed) {}

HomeBattleUI::~HomeBattleUI() {
    // Clears the pointer only if it is still this page's, so a page that woke later keeps its
    // registration.
    if (staticScript == this) staticScript = nullptr;
}

void HomeBattleUI::Awake() {
    staticScript = this;
    WireButtons();
    FitScreen();
}

void HomeBattleUI::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

GameObject* HomeBattleUI::Find(std::string_view name) const { return engine().Find(name, true); }

void HomeBattleUI::SetActive(std::string_view name, bool isActive) const {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

void HomeBattleUI::WireButtons() {
    // Both start buttons share one handler because the mode and map are already in GameMaster by
    // the time they are tapped.
    const std::pair<std::string_view, void (HomeBattleUI::*)()> handlers[] = {
        {"btnTeam", &HomeBattleUI::ShowModeTeam},
        {"btnDeathMatch", &HomeBattleUI::ShowModeDeadMatch},
        {"btnFriendDrovik", &HomeBattleUI::ShowModeFriendDrovik},
        {"btnStartBattleTeam", &HomeBattleUI::OnClickStartBattle},
        {"btnStartBattleDeathMatch", &HomeBattleUI::OnClickStartBattle},
        {"btnStartBattleCreateRoom", &HomeBattleUI::OnClickStartBattleCreateRoom},
        {"btnStartBattleJoinRoom", &HomeBattleUI::OnClickStartBattleJoinRoom},
        {"btnCopyRoomName", &HomeBattleUI::OnClickCopyRoomName},
        {"btnZombieDrovik", &HomeBattleUI::OnClickZombieDrovik},
    };
    const auto wire = [this](std::string_view name, std::function<void(HomeBattleUI&)> action) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        // A button absent from the scene is skipped, which lets the step loop below try names that
        // may not exist.
        if (button == nullptr) return;
        // The listener holds a reference to the page rather than a raw this, so a tap that arrives
        // after the page is gone finds null and does nothing.
        button->onClick.AddListener([self = ref(), action = std::move(action)] {
            if (auto* page = static_cast<HomeBattleUI*>(self.Get())) action(*page);
        });
    };
    for (const auto& [name, handler] : handlers) wire(name, [handler](HomeBattleUI& page) { (page.*handler)(); });
    // Step buttons: "btnOpenStep<n>" (several may open the same step, e.g. a back button).
    for (int step = 1; step <= 4; ++step) {
        const std::string number = std::to_string(step);
        for (const std::string& name : {"btnOpenStep" + number, "btnBackToStep" + number})
            wire(name, [step](HomeBattleUI& page) { page.OnClickOpenStep(step); });
    }
    for (const std::string_view list : {"ListMapTeam", "ListMapFriendDrovik"}) {
        const GameObject* listObject = Find(list);
        if (listObject == nullptr) continue;
        const Transform& entries = listObject->transform();
        // An entry's position in the list is its map index, so the children must stand in the
        // order MapIdOf expects.
        for (std::size_t index = 0; index < entries.childCount(); ++index) {
            Button* button = entries.GetChild(index)->gameObject().GetComponent<Button>();
            if (button == nullptr) continue;
            button->onClick.AddListener([self = ref(), index] {
                auto* page = static_cast<HomeBattleUI*>(self.Get());
                if (page == nullptr) return;
                GameMaster::PlaySoundClick();
                page->OnClickMap(static_cast<int>(index));
            });
        }
    }
}

void HomeBattleUI::FitScreen() {
    const Device* device = FindService<Device>();
    if (device == nullptr) return;
    const ScreenSize screen = device->GetScreenSize();
    // The height test comes first to avoid dividing by zero. A 1920x1080 screen (about 1.78) keeps
    // its layout, while 2400x1080 (about 2.22) is adjusted.
    if (screen.height <= 0 || static_cast<float>(screen.width) / static_cast<float>(screen.height) <= 1.9f) return;
    // Wide screens: the left group and the team map frame move clear of notches.
    if (GameObject* group = Find("BattleCenterLeft")) {
        if (auto* rect = group->GetComponent<RectTransform>()) {
            rect->SetAnchoredPosition({70, rect->anchoredPosition().y});
        }
    }
    if (GameObject* frame = Find("TeamMapFrame")) {
        if (auto* rect = frame->GetComponent<RectTransform>()) {
            // Left edge offset 50, right edge offset -67, with the frame stretched between its anchors.
            const Vector2 size = rect->sizeDelta();
            const Vector2 position = rect->anchoredPosition();
            // For a stretched frame the size delta is the right offset minus the left one: -67 -
            // 50 = -117. The anchored position is the left offset plus that width times the pivot,
            // so a pivot of 0.5 gives 50 - 58.5 = -8.5.
            const float width = -67.0f - 50.0f;
            rect->SetSizeDelta({width, size.y});
            rect->SetAnchoredPosition({50.0f + width * rect->pivot().x, position.y});
        }
    }
}

void HomeBattleUI::OnShow() {
    ShowModeTeam();
    GameMaster::SetMapId(MapIdOf(GameMaster::PreMapSelected()));
}

// Expects mode 1 to 3, since mode - 1 indexes the tables. Mode 2, for example, hides btnDeathMatch
// and shows its active twin and DeathMatchUI. The mode is stored here, so callers must run this
// before OnClickMap, which reads it to choose the list to mark.
void HomeBattleUI::ShowTab(int mode) {
    GameMaster::PlaySoundClick();
    GameMaster::SetBattleMode(mode);
    for (int tab = 0; tab < 3; ++tab) {
        const bool isThis = tab == mode - 1;
        SetActive(kTabs[tab], !isThis);
        SetActive(kActiveTabs[tab], isThis);
        SetActive(kPanels[tab], isThis);
    }
    GameMaster::LogEventAction(kTabEvents[mode - 1]);
}

void HomeBattleUI::ShowModeTeam() {
    ShowTab(1);
    OnClickMap(GameMaster::PreMapSelected());
}

void HomeBattleUI::ShowModeDeadMatch() {
    ShowTab(2);
    // Deathmatch has one fixed map. currMapIdSelected is left alone, so starting a deathmatch
    // saves the last list choice and not this map.
    GameMaster::SetMapId(kDeathmatchMap);
}

void HomeBattleUI::ShowModeFriendDrovik() {
    ShowTab(3);
    // Returning to the tab always restarts at step 1, whichever step was open before.
    for (int step = 1; step <= 4; ++step) SetActive("FriendDrovikStep" + std::to_string(step), step == 1);
    OnClickMap(GameMaster::PreMapSelected());
}

// The index is clamped before use, so a remembered choice outside the range still gives a valid
// map and mark. In mode 2 no list is marked.
void HomeBattleUI::OnClickMap(int index) {
    index = ClampMapIndex(index);
    GameMaster::SetMapId(MapIdOf(index));
    currMapIdSelected = index;
    const std::int32_t mode = GameMaster::BattleMode();
    if (mode == 1) MarkSelectedMap("ListMapTeam");
    if (mode == 3) MarkSelectedMap("ListMapFriendDrovik");
}

void HomeBattleUI::MarkSelectedMap(std::string_view list) const {
    const GameObject* listObject = Find(list);
    if (listObject == nullptr) return;
    const Transform& entries = listObject->transform();
    for (std::size_t index = 0; index < entries.childCount(); ++index) {
        // Sets the mark on every entry, which also clears the previous one; entries without a
        // "selected" child are passed over.
        if (Transform* selected = entries.GetChild(index)->Find("selected"))
            selected->gameObject().SetActive(static_cast<int>(index) == currMapIdSelected);
    }
}

void HomeBattleUI::OnClickOpenStep(int step) {
    GameMaster::PlaySoundClick();
    if (step < 1 || step > 4) return;
    for (int other = 1; other <= 4; ++other) SetActive("FriendDrovikStep" + std::to_string(other), other == step);
    // Each opening of step 3, by either of its buttons, replaces the key. It is kept in
    // shownRoomKey even when the label is missing, because create and copy read it from there.
    if (step == 3) {
        shownRoomKey = DrawRoomKey(random);
        if (GameObject* object = Find("txtCreateRoomKey")) {
            if (auto* label = object->GetComponent<Label>()) label->SetText(shownRoomKey);
        }
    }
}

void HomeBattleUI::Join(const std::string& map, const std::string& roomName) const {
    if (joinToRoom) joinToRoom(false, map, roomName);
}

void HomeBattleUI::OnClickStartBattle() {
    GameMaster::PlaySoundClick();
    // Held as a copy so that the event below names the map that was joined, whatever Join does to
    // the shared state.
    const std::string map = GameMaster::MapId();
    Join(map, "");
    GameMaster::SetPreMapSelected(currMapIdSelected);
    GameMaster::LogEventAction("open_map_" + map);
    GameMaster::LogEventAction("play_battle_mode_" + std::to_string(GameMaster::BattleMode()));
}

void HomeBattleUI::OnClickStartBattleCreateRoom() {
    GameMaster::PlaySoundClick();
    const std::string map = GameMaster::MapId();
    // The key and friend mode 1 (creator) are stored before Join, so they are in place when
    // joining begins. The room name passed is empty; the key travels through GameMaster alone.
    GameMaster::SetRoomKey(shownRoomKey);
    GameMaster::SetFriendDrovikMode(1);
    GameMaster::SetPreMapSelected(currMapIdSelected);
    Join(map, "");
    GameMaster::LogEventAction("fiend_drovik_create_" + map);
}

// Prefers an input field and falls back to a plain label on the same object; with neither, or no
// object, the key is empty.
std::string HomeBattleUI::TypedRoomKey() const {
    const GameObject* object = Find("txtJoinRoomKey");
    if (object == nullptr) return {};
    if (const auto* input = object->GetComponent<TextInput>()) return input->text();
    if (const auto* label = object->GetComponent<Label>()) return label->text();
    return {};
}

void HomeBattleUI::OnClickStartBattleJoinRoom() {
    GameMaster::PlaySoundClick();
    const std::string key = TypedRoomKey();
    GameMaster::SetRoomKey(key);
    // Mode 2 marks the joining side. Unlike the creator, it also passes the key to Join as the
    // room name, and it leaves the remembered map unchanged.
    GameMaster::SetFriendDrovikMode(2);
    Join(GameMaster::MapId(), key);
    GameMaster::LogEventAction("fiend_drovik_join");
}

void HomeBattleUI::OnClickCopyRoomName() {
    GameMaster::PlaySoundClick();
    if (Device* device = FindService<Device>()) device->SetClipboardText(shownRoomKey);
}

void HomeBattleUI::OnClickZombieDrovik() {
    GameMaster::PlaySoundClick();
    if (HomeController* home = HomeController::staticScript) home->ShowBattleMissionMode();
    SetActive("BattleUI", false);
}

}  // namespace sf
