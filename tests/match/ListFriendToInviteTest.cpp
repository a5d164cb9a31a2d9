// The invite list after a room is joined, on a manual clock: the answers of the
// friend list (none, empty, friends, late), the five-second spinner, and the play
// button that hands the room's map to the loading screen.
#include <gtest/gtest.h>

#include "MatchDevices.h"
#include "match/ListFriendToInvite.h"
#include "match/LoadingInGameScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace sf::test {
namespace {

struct FakeRow : Component {
    std::string filled;
};

struct InviteList {
    explicit InviteList(MatchDevice& device) : device(device) {
        device.Activate();
        Engine& engine = device.engine;
        GameObject& holder = engine.CreateGameObject("ListFriendInviteUI");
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
        list->requestFriendList = [this](ListFriendToInvite::FriendIdsCallback answer) {
            pending.push_back(std::move(answer));
        };
        list->makeRow = [&engine](Transform& content, const std::string& id, const std::string& map,
                                  const std::string& room, std::int32_t mode) {
            GameObject& row = engine.CreateGameObject("ItemFriendInfoInvite");
            row.transform().SetParent(&content, false);
            row.AddComponent<FakeRow>()->filled = id + "|" + map + "|" + room + "|" + std::to_string(mode);
        };
        list->SetParams("Map_08", "00000042", 1);
    }
    void Open() {
        device.Activate();
        list->gameObject().SetActive(false);
        list->gameObject().SetActive(true);
    }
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
        MatchDevices match;
        InviteList invite(match.Join());
        invite.Open();
        EXPECT_TRUE(invite.IsSpinning()) << c.what;
        EXPECT_FALSE(invite.IsEmpty()) << c.what;
        ASSERT_EQ(invite.pending.size(), 1u) << c.what;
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
    for (int frame = 0; frame < 15; ++frame) device.engine.StepFrame(0.02f);
    EXPECT_FALSE(invite.IsSpinning()) << "never longer than five seconds";

    invite.Open();  // opened again: its rows are rebuilt from the new answer
    ASSERT_EQ(invite.pending.size(), 2u);
    invite.pending[0](std::vector<std::string>{"1009"});
    EXPECT_TRUE(invite.Rows().empty()) << "the first opening's answer came too late";
    invite.pending[1](std::vector<std::string>{"1002"});
    EXPECT_EQ(invite.Rows(), (std::vector<std::string>{"1002|Map_08|00000042|1"}));
    invite.Open();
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
    InviteList again(device);
    again.Open();
    again.list->OnClickPlayGame();
    EXPECT_TRUE(again.list->gameObject().activeSelf());
}

TEST(ListFriendToInviteTest, ThePanelFileWiresTheListToTheLoadingScreen) {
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

}  // namespace
}  // namespace sf::test
