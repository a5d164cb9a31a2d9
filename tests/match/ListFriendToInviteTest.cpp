// The invite list after a room is joined, on a manual clock: the answers of the
// friend list (none, empty, friends, late), the five-second spinner, and the play
// button that hands the room's map to the loading screen.
#include <gtest/gtest.h>

#include "MatchDevices.h"
#include "match/GameController.h"
#include "match/JoinRoomManager.h"
#include "match/ListFriendToInvite.h"
#include "match/LoadingInGameScene.h"
#include "match/MapScenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/WidgetLookup.h"

namespace sf::test {
namespace {

// Row double that records its four arguments as one string, so a test can compare a whole row, and
// the order of rows, as plain text.
struct FakeRow : Component {
    std::string filled;
};

// Wires an invite list by hand on a device's engine and holds back its friend requests. The
// request callback captures this object's address, so the fixture must stay where it was built for
// as long as the list can be opened.
struct InviteList {
    explicit InviteList(MatchDevice& device) : device(device) {
        device.Activate();
        Engine& engine = device.engine;
        GameObject& holder = engine.CreateGameObject("ListFriendInviteUI");
        // Inactive while the fields and callbacks below are filled in, so that the first opening,
        // made by Open(), finds them all set.
        holder.SetActive(false);
        list = holder.AddComponent<ListFriendToInvite>();
        list->ListFriendContent = &engine.CreateGameObject("ListFriendContent");
        list->loading360 = &engine.CreateGameObject("loading360");
        list->NoFriend = &engine.CreateGameObject("NoFriend");
        GameObject& loadingUi = engine.CreateGameObject("LoadingUI");
        loadingUi.SetActive(false);
        loading = loadingUi.AddComponent<LoadingInGameScene>();
        list->LoadingUI = &loadingUi;
        list->LoadingBg = engine.CreateGameObject("LoadingBg").AddComponent<Image>();
        list->txtMapName = engine.CreateGameObject("txtMapName").AddComponent<Label>();
        // Stores the callback instead of answering, which lets a test choose when and in which
        // order openings are answered. pending[0] belongs to the first request, pending[1] to the
        // second.
        list->requestFriendList = [this](ListFriendToInvite::FriendIdsCallback answer) {
            pending.push_back(std::move(answer));
        };
        // Parents each row under the given content object, which is where Rows() looks. Friend
        // 1007 with the parameters set below becomes "1007|Map_08|00000042|1".
        list->makeRow = [&engine](Transform& content, const std::string& id, const std::string& map,
                                  const std::string& room, std::int32_t mode) {
            GameObject& row = engine.CreateGameObject("ItemFriendInfoInvite");
            row.transform().SetParent(&content, false);
            row.AddComponent<FakeRow>()->filled = id + "|" + map + "|" + room + "|" + std::to_string(mode);
        };
        list->SetParams("Map_08", "00000042", 1);
    }
    // Switching off before on makes a call on an already open list count as a new opening, with a
    // new request; otherwise SetActive(true) would change nothing.
    void Open() {
        device.Activate();
        list->gameObject().SetActive(false);
        list->gameObject().SetActive(true);
    }
    // Reads the rows in child order. Every child of the content must carry a FakeRow, since the
    // lookup is dereferenced unchecked.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        Transform& content = list->ListFriendContent->transform();
        for (std::size_t i = 0; i < content.childCount(); ++i)
            rows.push_back(content.GetChild(i)->gameObject().GetComponent<FakeRow>()->filled);
        return rows;
    }
    bool IsSpinning() const { return list->loading360->activeSelf(); }
    bool IsEmpty() const { return list->NoFriend->activeSelf(); }

    MatchDevice& device;
    ListFriendToInvite* list = nullptr;
    LoadingInGameScene* loading = nullptr;
    std::vector<ListFriendToInvite::FriendIdsCallback> pending;
};

TEST(ListFriendToInviteTest, AnswersOfTheFriendList) {
    using Ids = std::optional<std::vector<std::string>>;
    struct Case {
        const char* what;
        // nullopt means that no list came back, which is kept apart from a list with no ids in it;
        // both must end on the no-friend notice.
        Ids answer;
        bool isEmpty;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"no answer at all", std::nullopt, true, {}},
        {"an empty list", std::vector<std::string>{}, true, {}},
        {"two friends in answer order", std::vector<std::string>{"1007", "1003"}, false,
         {"1007|Map_08|00000042|1", "1003|Map_08|00000042|1"}},
    };
    for (const Case& c : cases) {
        // A new session and list for each case, so that rows and pending requests from the case
        // before cannot be counted.
        MatchDevices match;
        InviteList invite(match.Join());
        invite.Open();
        EXPECT_TRUE(invite.IsSpinning()) << c.what;
        EXPECT_FALSE(invite.IsEmpty()) << c.what;
        // Asserted rather than expected, because the next line indexes the vector.
        ASSERT_EQ(invite.pending.size(), 1u) << c.what;
        // The answer is handled inside this call, so the checks below need no frame in between.
        invite.pending[0](c.answer);
        EXPECT_FALSE(invite.IsSpinning()) << c.what;
        EXPECT_EQ(invite.IsEmpty(), c.isEmpty) << c.what;
        EXPECT_EQ(invite.Rows(), c.rows) << c.what;
    }
}

TEST(ListFriendToInviteTest, TheSpinnerStopsAfterFiveSecondsAndALateAnswerIsDropped) {
    MatchDevices match;
    MatchDevice& device = match.Join();
    InviteList invite(device);
    invite.Open();
    for (int frame = 0; frame < 240; ++frame) device.engine.StepFrame(0.02f);  // 4.8 s
    EXPECT_TRUE(invite.IsSpinning());
    // Fifteen more frames bring the total to 5.1 s. The 0.1 s beyond the limit keeps rounding in
    // the summed frame times from deciding the result.
    for (int frame = 0; frame < 15; ++frame) device.engine.StepFrame(0.02f);
    EXPECT_FALSE(invite.IsSpinning()) << "never longer than five seconds";

    invite.Open();  // opened again: its rows are rebuilt from the new answer
    ASSERT_EQ(invite.pending.size(), 2u);
    // The list is open again when this old answer arrives, so checking that it is open would not
    // be enough: it has to tell one opening from another.
    invite.pending[0](std::vector<std::string>{"1009"});
    EXPECT_TRUE(invite.Rows().empty()) << "the first opening's answer came too late";
    invite.pending[1](std::vector<std::string>{"1002"});
    EXPECT_EQ(invite.Rows(), (std::vector<std::string>{"1002|Map_08|00000042|1"}));
    invite.Open();
    // This opening's request stays unanswered, so any row seen after the frame could only be left
    // over from the opening before.
    device.engine.StepFrame(0.02f);
    EXPECT_TRUE(invite.Rows().empty()) << "reopening clears the rows";
}

TEST(ListFriendToInviteTest, PlayHandsTheRoomsMapToTheLoadingScreen) {
    MatchDevices match;
    MatchDevice& device = match.Join();
    InviteList invite(device);
    invite.Open();
    invite.list->OnClickPlayGame();
    EXPECT_TRUE(invite.list->LoadingUI->activeSelf());
    EXPECT_FALSE(invite.list->gameObject().activeSelf()) << "the list closes";
    EXPECT_EQ(invite.loading->mapId, "Map_08");
    EXPECT_EQ(invite.list->LoadingBg->sprite, "MapLoading/Load_Map_08");
    EXPECT_EQ(invite.list->txtMapName->text(), BattleMaps::DisplayName("Map_08"));

    // Out of the room there is no map to play: nothing opens.
    device.Activate();
    device.room.LeaveRoom();
    match.Run(0.2f);
    // A second list on the same engine, so two sets of objects now share their names. The checks
    // go through this fixture's own pointers and not through a lookup by name.
    InviteList again(device);
    again.Open();
    again.list->OnClickPlayGame();
    EXPECT_TRUE(again.list->gameObject().activeSelf());
}

TEST(ListFriendToInviteTest, ThePanelFileWiresTheListToTheLoadingScreen) {
    // Naming a map makes the device load object files instead of using the templates built in
    // code.
    MatchDevices match(kBattleModeTeam, "Map_08");  // the real object files
    MatchDevice& device = match.Join();
    device.Activate();
    ListFriendToInvite* list = ListFriendToInvite::AddToScene(device.engine);
    ASSERT_NE(list, nullptr);
    list->SetParams("Map_08", MatchDevices::kRoomName, kBattleModeTeam);
    list->gameObject().SetActive(true);
    match.Step();
    EXPECT_TRUE(list->NoFriend->activeSelf()) << "no friend list source: nobody to invite";
    EXPECT_FALSE(list->loading360->activeSelf());
    device.Activate();
    Button* play = device.engine.Find("btnPlayGame", true)->GetComponent<Button>();
    ASSERT_NE(play, nullptr);
    // Pressed through the button, not by calling the handler, so the click wiring from the panel
    // file is tested too.
    EXPECT_TRUE(play->Click());
    EXPECT_FALSE(list->gameObject().activeSelf());
    GameObject* loadingScreen = device.engine.Find("LoadingUI", true);
    ASSERT_TRUE(loadingScreen->activeSelf());
    auto* loading = loadingScreen->GetComponent<LoadingInGameScene>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->mapId, "Map_08");
    EXPECT_NE(loading->imageProgressBar, nullptr);
    EXPECT_EQ(device.engine.Find("txtMapName", true)->GetComponent<Label>()->text(), BattleMaps::DisplayName("Map_08"));
}

// From the home's join to the match: the room manager joins the host's room, the invite list's
// play button shows its own loading screen (the home's mission board has a "LoadingUI" too,
// which once swallowed the press) and the map scene loads with its match controller.
TEST(ListFriendToInviteTest, PlayAfterAJoinLoadsTheRoomsMapBesideTheMissionBoard) {
    MatchDevices match(kBattleModeTeam, "Map_08");
    // The host joins first and so creates the room. It also needs a loaded match, because the last
    // check asks its controller for the player's body.
    MatchDevice& host = match.JoinAndLoad();
    MatchDevice& player = match.Join();
    player.Activate();
    // Join() has already put this player in the room. It leaves again so that the room manager can
    // do the joining itself.
    player.room.Disconnect();
    match.Run(0.2f);
    player.Activate();
    Engine& engine = player.engine;
    // An ASSERT in this lambda returns only from the lambda; the test body then carries on with a
    // half-built scene until one of its own checks stops it.
    engine.SetBuildList({{"Home", [](Engine& scene) {
                              // As the home builds them: the mission board first, then the room's panels.
                              ASSERT_NE(scene.Instantiate("UI/Missions/MissionBoard", {}, Quaternion::Identity()), nullptr);
                              scene.Find("MissionUI", true)->SetActive(false);  // the board opens from its button
                              auto* join = scene.CreateGameObject("JoinRoomManager").AddComponent<JoinRoomManager>();
                              ListFriendToInvite* invite = ListFriendToInvite::AddToScene(scene);
                              ASSERT_NE(invite, nullptr);
                              join->ListFriendInviteUI = &invite->gameObject();
                          }}});
    RegisterMapScenes(engine);
    engine.LoadScene(0);
    match.Run(0.1f);
    ASSERT_NE(JoinRoomManager::staticScript, nullptr);
    player.Activate();
    JoinRoomManager::staticScript->JoinToRoom(false, "Map_08", "");
    // Bounded, so a join that never completes ends in the assertion below and not in an endless
    // loop.
    for (int i = 0; i < 50 && !player.room.IsInRoom(); ++i) match.Step();
    ASSERT_TRUE(player.room.IsInRoom());
    EXPECT_EQ(player.room.CurrentRoom()->name, MatchDevices::kRoomName) << "the host's room, not a new one";
    player.Activate();
    GameObject* list = engine.Find("ListFriendInviteUI", true);
    ASSERT_TRUE(list && list->activeInHierarchy());

    ASSERT_TRUE(ClickButton(engine, "btnPlayGame"));
    GameObject* shown = engine.Find("LoadingUI", true);
    int shownScreens = 0;
    // A lookup by name returns just one of the objects called "LoadingUI", so the screens are
    // counted by type. activeInHierarchy leaves out a screen that is switched on under a hidden
    // parent.
    for (LoadingInGameScene* screen : engine.FindObjectsOfType<LoadingInGameScene>(true)) {
        if (screen->gameObject().activeInHierarchy()) {
            ++shownScreens;
            EXPECT_EQ(screen->mapId, "Map_08");
        }
    }
    EXPECT_EQ(shownScreens, 1) << "the press shows exactly one loading screen the player can see";
    ASSERT_NE(shown, nullptr);
    for (int i = 0; i < 250 && engine.activeSceneName() != "Map_08"; ++i) match.Step();
    ASSERT_EQ(engine.activeSceneName(), "Map_08");
    // The map scene made this controller, not LoadMatchScene(), so the device must be told of it.
    // Until then each Activate() publishes a null controller for this player.
    player.controller = engine.FindObjectOfType<GameController>();
    ASSERT_NE(player.controller, nullptr);
    match.Run(0.2f);
    player.Activate();
    player.controller->OnClickStartBattle();
    match.Run(1.0f);
    EXPECT_NE(player.controller->LocalPlayer(), nullptr);
    EXPECT_NE(host.controller->FindRemoteBody(player.controller->playerId), nullptr) << "the host sees the player";
}

}  // namespace
}  // namespace sf::test
