// Room matchmaking on the home scene against an in-process room server: which room a
// request lands in, what the overlay shows when it cannot, and the loading bar rule.
#include <gtest/gtest.h>

#include "match/BattleMaps.h"
#include "match/JoinRoomManager.h"
#include "match/LoadingInGameScene.h"
#include "match/RoomInviteList.h"
#include "platform/ads/HeadlessAdPresenter.h"
#include "platform/ads/LocalAds.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/room/InProcessRoomClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// Time passes in steps of this size, so Run's default ten frames cover about 0.17 seconds.
constexpr float kFrame = 1.0f / 60;

// Both a Component, so it can be added to the ListFriendInviteUI object, and a RoomInviteList, the
// interface it is called through. Each SetParams replaces the last, so a test sees the latest map,
// room and mode joined by spaces.
struct RecordingInviteList : Component, RoomInviteList {
    void SetParams(const std::string& map, const std::string& room, std::int32_t mode) override {
        params = map + " " + room + " " + std::to_string(mode);
    }
    std::string params;
};

// The same values for every test, so each GameMaster is built alike over its own empty store.
PreferenceSecrets TestSecrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "matchmaking-test";
    secrets.mixIns = {"a", "b", "c", "d"};
    return secrets;
}

// Two clients share one hub and one engine. Only `device` is registered as the RoomService, so the
// manager acts through it, while `other` plays a second phone that the test drives directly. Both
// post to the engine's main thread, so a test steps frames with Run before it looks at a result.
class JoinRoomManagerTest : public ::testing::Test {
protected:
    // The settings are a parameter so that a derived fixture can start the same scene against a
    // hub that turns the device away.
    explicit JoinRoomManagerTest(RoomServerSettings settings = InProcessRoomHub::DefaultSettings())
        : hub(std::move(settings)),
          device(hub, engine.MainThreadPoster()),
          other(hub, engine.MainThreadPoster()),
          gameMaster(store, GameMasterServices{"device", TestSecrets()}),
          roomService(&device),
          analyticsService(&analytics) {
        // The services are registered in the member initializers, so they are already in place
        // when the manager component is added here.
        GameObject& home = engine.CreateGameObject("JoinRoomManager");
        manager = home.AddComponent<JoinRoomManager>();
        // A fixed seed makes the manager's random picks the same on every run.
        manager->SeedRandom(7);
        manager->ConnectToServerUI = &engine.CreateGameObject("ConnectToServerUI");
        manager->ConnectingTitle = &engine.CreateGameObject("ConnectingTitle");
        manager->loading360 = &engine.CreateGameObject("loading360");
        manager->connectError = engine.CreateGameObject("connectError").AddComponent<Label>();
        manager->connectErrorDesc = &engine.CreateGameObject("connectErrorDesc");
        manager->btnRetry = &engine.CreateGameObject("btnRetry");
        manager->btnCancel = engine.CreateGameObject("btnCancel").AddComponent<RectTransform>();
        manager->ListFriendInviteUI = &engine.CreateGameObject("ListFriendInviteUI");
        inviteList = manager->ListFriendInviteUI->AddComponent<RecordingInviteList>();
        // Hidden at first, so a test that later finds it active knows that the manager showed it.
        manager->ListFriendInviteUI->SetActive(false);
        // The first frame runs only after every UI field is set, so anything the manager does on
        // it finds them filled.
        engine.StepFrame(kFrame);
    }

    void Run(int frames = 10) {
        for (int i = 0; i < frames; ++i) engine.StepFrame(kFrame);
    }

    // The other device makes a room, as a player elsewhere would have.
    void OtherCreates(const std::string& name, const std::string& map, int mode) {
        // Connecting needs frames of its own before the room is asked for, hence a Run after each
        // request.
        other.Connect("1.0", true);
        Run();
        // M holds the map and B the mode. These are the same two properties the tests read back
        // from rooms the manager creates.
        other.CreateRoom(name, BattleMaps::MatchRoomOptions(), {{"M", map}, {"B", mode}});
        Run();
        ASSERT_TRUE(other.IsInRoom());
    }

    // Text left on a hidden label does not count: the result is empty unless the label's object is
    // active.
    std::string ErrorShown() const {
        return manager->connectError->gameObject().activeSelf() ? manager->connectError->text() : "";
    }

    // The order of these members matters. The clients refer to the hub and the engine, and the
    // scoped services to `device` and `analytics`, so each is declared after what it uses and
    // destroyed before it.
    Engine engine;
    InProcessRoomHub hub;
    InProcessRoomClient device;
    InProcessRoomClient other;
    MemoryPreferenceStore store;
    GameMaster gameMaster;
    RecordingAnalytics analytics;
    ScopedService<RoomService> roomService;
    ScopedService<Analytics> analyticsService;
    // Both point at components on the engine's objects; the fixture does not own them.
    JoinRoomManager* manager = nullptr;
    RecordingInviteList* inviteList = nullptr;
};

TEST_F(JoinRoomManagerTest, RandomJoinFindsAnOpenRoomOfTheModeOnAnyMap) {
    OtherCreates("00001234", "Map_04", kBattleModeTeam);
    GameMaster::SetBattleMode(kBattleModeTeam);
    // No map and no room name: the mode alone decides. The map expected below can therefore only
    // have come from the room that was found.
    manager->JoinToRoom(false, "", "");
    Run();
    ASSERT_TRUE(device.IsInRoom());
    EXPECT_EQ(device.CurrentRoom()->name, "00001234");
    EXPECT_EQ(GameMaster::MapId(), "Map_04");
    EXPECT_EQ(inviteList->params, "Map_04 00001234 1");
    EXPECT_TRUE(manager->ListFriendInviteUI->activeSelf());
    EXPECT_FALSE(manager->ConnectToServerUI->activeSelf());
    EXPECT_TRUE(device.IsDeliveryPaused());
}

TEST_F(JoinRoomManagerTest, WithoutAMatchingRoomItCreatesOneFromThePool) {
    OtherCreates("00001234", "Map_04", kBattleModeDeathmatch);  // another mode: not a match
    GameMaster::SetBattleMode(kBattleModeTeam);
    manager->JoinToRoom(false, "", "");
    Run();
    ASSERT_TRUE(device.IsInRoom());
    const RoomInfo& room = *device.CurrentRoom();
    EXPECT_NE(room.name, "00001234");
    // Eight characters, and finding no character outside 0 to 9 means that all of them are digits.
    EXPECT_EQ(room.name.size(), 8u);
    EXPECT_EQ(room.name.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(room.Property("B"), Value(kBattleModeTeam));
    const std::string map = room.Property("M").AsText();
    // SelectionIndexOf gives 0 for a map outside the pool, so any other index passes.
    EXPECT_NE(BattleMaps::SelectionIndexOf(map), 0) << map << " is in the seven-map pool";
    EXPECT_EQ(room.options.maxPlayers, 10);
    EXPECT_EQ(room.options.lobbyPropertyKeys, (std::vector<std::string>{"M", "B"}));
}

TEST_F(JoinRoomManagerTest, NamedRoomsThatCannotBeJoinedShowRoomIsNotAvailable) {
    // An invitation to a room that is gone, then a friend key nobody created.
    GameMaster::SetBattleMode(kBattleModeTeam);
    manager->JoinToRoom(true, "Map_08", "00000077");
    Run();
    EXPECT_EQ(ErrorShown(), "ROOM_IS_NOT_AVAIABLE");
    // The spinner stops but the connect screen stays up, since it is where the error is read.
    EXPECT_FALSE(manager->loading360->activeSelf());
    EXPECT_TRUE(manager->ConnectToServerUI->activeSelf());
    EXPECT_FALSE(device.IsInRoom());

    // Cancelling ends the first request, so the second starts from a clean screen.
    manager->OnClickCancelConnect();
    Run();
    GameMaster::SetBattleMode(kBattleModeFriendRoom);
    // With 2 the manager looks for the key room and fails if it is absent; with 1, as in the next
    // test, it creates that room.
    GameMaster::SetFriendDrovikMode(2);
    GameMaster::SetRoomKey("555123");
    manager->JoinToRoom(false, "", "");
    // Checked before any frame runs: the first error must be gone, so the one seen after Run
    // belongs to this request.
    EXPECT_EQ(ErrorShown(), "");
    Run();
    EXPECT_EQ(ErrorShown(), "ROOM_IS_NOT_AVAIABLE");
    EXPECT_FALSE(device.IsInRoom());
}

TEST_F(JoinRoomManagerTest, TheFriendRoomCreatorMakesTheKeyRoomWithoutSearching) {
    // An open room of the same mode is the bait. A manager that searched first would land in
    // 00000001 on Map_11 instead of making 902211.
    OtherCreates("00000001", "Map_11", kBattleModeFriendRoom);
    GameMaster::SetBattleMode(kBattleModeFriendRoom);
    GameMaster::SetFriendDrovikMode(1);
    GameMaster::SetRoomKey("902211");
    manager->JoinToRoom(false, "Map_16", "");
    Run();
    ASSERT_TRUE(device.IsInRoom());
    EXPECT_EQ(device.CurrentRoom()->name, "902211");
    EXPECT_EQ(device.CurrentRoom()->Property("M"), Value("Map_16"));
    EXPECT_EQ(device.CurrentRoom()->Property("B"), Value(3));
}

TEST_F(JoinRoomManagerTest, ARoomOnAMapOutsideTheAcceptedListIsRefusedAndDisconnected) {
    // The room exists and has the right mode, so only its map can be the reason for the refusal.
    OtherCreates("00000666", "Map_06", kBattleModeTeam);
    GameMaster::SetBattleMode(kBattleModeTeam);
    manager->JoinToRoom(true, "Map_06", "00000666");
    Run();
    EXPECT_EQ(ErrorShown(), "ROOM_IS_NOT_AVAIABLE");
    EXPECT_EQ(device.State(), RoomClientState::Disconnected);
    EXPECT_FALSE(manager->btnRetry->activeSelf()) << "our own disconnect is not a connection failure";
    EXPECT_FALSE(manager->ListFriendInviteUI->activeSelf());
}

TEST_F(JoinRoomManagerTest, TheBannerGoesAwayInAJoinedRoomAndComesBackOnCancel) {
    HeadlessAdPresenter presenter;
    // Declared after the presenter it uses and before the service that registers it, so they are
    // torn down in the reverse order.
    LocalAds ads(presenter, engine.MainThreadPoster());
    ScopedService<Ads> adsService(&ads);
    ads.Initialize("local-game", false, nullptr);
    GameMaster::ShowBanner();  // what the home screen shows
    ASSERT_EQ(presenter.BannerPlacement(), "Android_Banner");

    // A refused room leaves it where it is.
    GameMaster::SetBattleMode(kBattleModeTeam);
    manager->JoinToRoom(true, "Map_08", "00000077");
    Run();
    EXPECT_EQ(ErrorShown(), "ROOM_IS_NOT_AVAIABLE");
    EXPECT_EQ(presenter.BannerPlacement(), "Android_Banner");
    manager->OnClickCancelConnect();
    Run();

    // The hub has no room at this point, so this request ends in one the device creates itself.
    manager->JoinToRoom(false, "", "");
    Run();
    ASSERT_TRUE(device.IsInRoom());
    EXPECT_EQ(presenter.BannerPlacement(), "") << "hidden in the invite list";
    // The presenter tells what is on screen and `ads` what it believes is shown; both must be
    // empty.
    EXPECT_EQ(ads.ShownBanner(), "");

    manager->OnClickCancelConnect();
    Run();
    EXPECT_EQ(presenter.BannerPlacement(), "Android_Banner");
}

class RefusingServerTest : public JoinRoomManagerTest {
protected:
    // The hub is set to "2.0", while OtherCreates connects with "1.0"; the manager's connection is
    // refused here.
    RefusingServerTest() : JoinRoomManagerTest(RoomServerSettings{"squadfall", "2.0"}) {}
};

TEST_F(RefusingServerTest, AFailedConnectionOffersRetryAndIsLogged) {
    GameMaster::SetBattleMode(kBattleModeTeam);
    manager->JoinToRoom(false, "Map_08", "");
    Run();
    EXPECT_EQ(ErrorShown(), "CAN_NOT_CONNECT");
    EXPECT_TRUE(manager->connectErrorDesc->activeSelf());
    EXPECT_TRUE(manager->btnRetry->activeSelf());
    // Cancel moves left to make room for Retry, and returns to x = 0 once Retry is hidden.
    EXPECT_EQ(manager->btnCancel->anchoredPosition(), (Vector2{-140, -141}));
    EXPECT_EQ(analytics.Events(), (std::vector<std::string>{"NETWORK_CONNECT_FAILED"}));

    manager->OnClickRetryConnect();
    // No frame has run since the click, so the retry must reset the screen at once, not when the
    // server answers.
    EXPECT_FALSE(manager->btnRetry->activeSelf());
    EXPECT_EQ(manager->btnCancel->anchoredPosition(), (Vector2{0, -141}));
    EXPECT_TRUE(manager->loading360->activeSelf());
    Run();
    // The second attempt meets the same refusal, and each failed attempt logs one event.
    EXPECT_EQ(analytics.Events().size(), 2u);
}

TEST(LoadingInGameSceneTest, TheBarFollowsRealProgressBelowNineTenthsAndSwitchesOnlyWhenFull) {
    Engine engine;
    engine.AddScene({"Loading", [](Engine&) {}, 1});
    engine.AddScene({"Map_08", [](Engine& built) { built.CreateGameObject("MapRoot"); }, 120});
    engine.LoadScene("Loading");
    engine.StepFrame(kFrame);
    GameObject& screen = engine.CreateGameObject("LoadingUI");
    auto* loading = screen.AddComponent<LoadingInGameScene>();
    loading->mapId = "Map_08";
    loading->imageProgressBar = screen.AddComponent<Image>();
    GameObject* notices[] = {&engine.CreateGameObject("n1"), &engine.CreateGameObject("n2"),
                             &engine.CreateGameObject("n3")};
    loading->txtHealthNotice1 = notices[0];
    loading->txtHealthNotice2 = notices[1];
    loading->txtHealthNotice3 = notices[2];
    // The loop below still reads the bar after the map scene has taken over, so the screen must
    // survive the switch. The notices are not kept.
    engine.DontDestroyOnLoad(screen);

    engine.StepFrame(kFrame);
    // Exactly one notice, checked before the map scene replaces the loading scene's objects.
    int shown = 0;
    for (GameObject* notice : notices) shown += notice->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);

    // Negative means that the bar has not reached 0.9 yet.
    float secondsAtNineTenths = -1;
    // Starts at one frame because the screen has already been stepped once.
    float seconds = kFrame;
    for (int frame = 0; frame < 600 && engine.activeSceneName() != "Map_08"; ++frame) {
        engine.StepFrame(kFrame);
        seconds += kFrame;
        const float bar = loading->imageProgressBar->fillAmount();
        // Below 0.9 the bar may lag behind the real progress but not pass it; the small margin
        // absorbs float rounding. From 0.9 on this limit no longer applies.
        if (bar < 0.9f) {
            EXPECT_LE(bar, loading->realLoading + 1e-6f) << "frame " << frame;
        }
        if (secondsAtNineTenths < 0 && bar >= 0.9f) secondsAtNineTenths = seconds;
        // The loop ends after the frame that switches scenes, so this checks the bar at that very
        // moment.
        if (engine.activeSceneName() == "Map_08") {
            EXPECT_EQ(bar, 1.0f);
        }
    }
    // Also catches a load that never finishes, since the loop gives up after 600 frames, or ten
    // seconds.
    EXPECT_EQ(engine.activeSceneName(), "Map_08");
    EXPECT_EQ(engine.targetFrameRate(), 60);
    // In steps of 1/60 second, five frames are 0.083 and fail, while six are 0.1 and pass.
    EXPECT_GE(seconds - secondsAtNineTenths, 0.09f) << "0.9 to full takes about a tenth of a second";
}

}  // namespace
}  // namespace sf
