// The result screen of a real match scene (Map_04 from data) after the clock
// runs out: rewarded videos reported through the hub pay the double or the
// five-fold only when watched to the end, the next step offers the free-trial
// rifle or lists the players met, and a row's friend request goes out once.
#include <gtest/gtest.h>

#include <algorithm>

#include "AvatarStandIn.h"
#include "MatchDevices.h"
#include "match/GameController.h"
#include "match/KillFeedback.h"
#include "match/MatchResults.h"
#include "match/PlayersMetList.h"
#include "platform/ads/Ads.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/DailyMissionProgress.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

// Stands in for the ads service by recording loads and shows. Nothing is reported on its own: a
// test decides through Finish when and how a show ends, so it can look at the state between the
// click and the report.
struct FakeAds : Ads {
    void Initialize(const std::string&, bool, AdsListener* heard) override { listener = heard; }
    // The address is compared first, so a listener that goes away late cannot unregister one that
    // has since taken its place.
    void ClearListener(const AdsListener* heard) override {
        if (listener == heard) listener = nullptr;
    }
    bool IsInitialized() const override { return listener != nullptr; }
    void Load(const std::string& placement) override { loads.push_back(placement); }
    // Constantly true, so whether a video counts as ready is steered in these tests through
    // GameMaster::SetAdRewardIsLoaded.
    bool IsLoaded(const std::string&) const override { return true; }
    void Show(const std::string& placement) override { shows.push_back(placement); }
    void ShowBanner(const std::string&) override {}
    void HideBanner() override {}
    std::string ShownBanner() const override { return {}; }
    // The ads service reports the rewarded show.
    void Finish(AdShowCompletion completion) { listener->OnShowComplete(MatchResults::kRewardedPlacement, completion); }

    // Null until Initialize hands over the hub's listener. Finish uses it without a check, so
    // InitializeAds must have run before a show is reported.
    AdsListener* listener = nullptr;
    std::vector<std::string> loads, shows;
};

// Answers from plain maps keyed by user id, and runs each callback inside the call itself. The
// maps must therefore be filled before the code under test asks; later changes reach it only if it
// asks again.
struct FakeSocial : PlayersMetSocial {
    void GetListFriend(std::function<void(std::map<std::string, bool>)> onDone) override { onDone(friends); }
    void GetListFriendRequested(std::function<void(std::map<std::string, bool>)> onDone) override {
        onDone(requested);
    }
    // An id without a record answers with an empty optional, which is how a test creates a player
    // whose data cannot be found.
    void FindUser(const std::string& userId, std::function<void(std::optional<FriendInfoSimple>)> onDone) override {
        const auto found = records.find(userId);
        onDone(found == records.end() ? std::nullopt : std::optional(found->second));
    }
    void SendFriendRequest(const std::string& userId) override { sent.push_back(userId); }
    std::map<std::string, bool> friends, requested;
    std::map<std::string, FriendInfoSimple> records;
    // Keeps repeats and order, so a request sent twice would show up as two entries.
    std::vector<std::string> sent;
};

// One device's match scene with the ads, analytics and social services stood in for.
struct ResultScene {
    // The order matters: the fake data is prepared first, then the services are registered, then
    // the hub and ads start, and the match scene is loaded last, because its components look up
    // services and lists as they start.
    explicit ResultScene(const std::function<void(FakeSocial&)>& prepare = {}) {
        if (prepare) prepare(social);
        Services::Set<Ads>(&ads);
        Services::Set<Analytics>(&analytics);
        Services::Set<PlayersMetSocial>(&social);
        Services::Set<HttpClient>(&pictures);
        // Ads start with the hub, before any scene.
        device = &match.Join();
        device->Activate();
        GameMaster::InitializeAds("test");
        device->LoadMatchScene();
        match.Step();
        // The level is changed in a local copy and has to be written back. With no kills these
        // values give a victory 20 exp and 2 coins, and a defeat 20 / 3 = 6 exp and 2 coins. The
        // high caps leave the small amounts uncut.
        LevelInfo level = GameMaster::CurrLevelInfo();
        level.BonusExp = 20;
        level.MaxBonusExp = 500;
        level.MaxBonusCoin = 100;
        GameMaster::SetCurrLevelInfo(level);
        results = device->controller->GetComponent<MatchResults>();
    }
    // The services were registered by address of this object's members. The destructor body runs
    // before the members are destroyed, so no registration outlives the fake it points to.
    ~ResultScene() {
        Services::Set<Ads>(nullptr);
        Services::Set<Analytics>(nullptr);
        Services::Set<PlayersMetSocial>(nullptr);
        Services::Set<HttpClient>(nullptr);
    }

    // Plays a whole match with no kills to its result panel and its buttons: a
    // victory at level 3, or a defeat with one death.
    void PlayToResult(std::int32_t matchCounter, bool isDefeat) {
        // Set one lower because the match played here counts itself: asking for 5 stores 4, and
        // the result panel then sees 5 and offers the five-fold.
        GameMaster::SetMatchCounter(matchCounter - 1);
        match.Run(0.1f);
        device->controller->OnClickStartBattle();
        // Stops 2 s before the clock runs out, so the death can be put in before the result is
        // worked out; the 4 s run below then crosses the end.
        match.Run(static_cast<float>(GameMaster::GetTimeOfBattle()) - 2, 0.1f);
        // One death against no kills turns the outcome into a defeat; without it the same match
        // ends as a victory.
        if (isDefeat) device->controller->numberDeath = 1;
        match.Run(4.0f, 0.1f);
        // A failed ASSERT leaves just this helper, not the calling test, so a test may run on
        // after a failure here and report follow-up errors.
        ASSERT_EQ(device->controller->gameStatus, GameController::kStatusFinished);
        ASSERT_TRUE(results->IsShown());
        ASSERT_EQ(Suffix(), isDefeat ? "Lose" : "Win");
        // The buttons appear after the stars and the count-up, so this waits in steps of one
        // simulated second, up to 600. The assertion below tells a timeout from success.
        for (int second = 0; second < 600 && !IsActive("btnClose" + Suffix()); ++second) match.Run(1.0f, 0.1f);
        ASSERT_TRUE(IsActive("btnClose" + Suffix()));
    }
    bool IsActive(const std::string& name) { return device->controller->Ui().IsActive(name); }
    // Invokes the handler directly and does not look at whether the button is active, so tests
    // check visibility separately with IsActive.
    void Click(const std::string& name) {
        GameObject* object = device->controller->Ui().Find(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<Button>()->onClick.Invoke();
    }
    // Anything but a visible victory panel reads as "Lose", even when neither panel is open. Take
    // the suffix while the result panel is still up.
    std::string Suffix() { return IsActive("PanelVictory") ? "Win" : "Lose"; }
    // The events are held in one local container because begin and end must come from the same
    // one. Neither the position nor the number of occurrences is checked.
    bool Logged(const std::string& event) {
        const auto events = analytics.Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    FakeAds ads;
    RecordingAnalytics analytics;
    FakeSocial social;
    // The second argument runs the given work at once on the calling thread, so picture answers
    // need no waiting in the tests.
    InProcessHttpClient pictures{AnswerPictures, [](std::function<void()> work) { work(); }};
    // Declared after the fakes, and members are destroyed in reverse order, so the match is gone
    // before the services it used.
    MatchDevices match{kBattleModeTeam, "Map_04"};
    MatchDevice* device = nullptr;
    MatchResults* results = nullptr;
};

TEST(RewardedResultsTest, OnlyAVideoWatchedToTheEndPaysItsMultipleAndThenNothingMore) {
    struct Case {
        std::int32_t matchCounter;
        bool isDefeat;
        const char* button;
        std::int32_t factor;
        const char* event;
    };
    // The 5th match offers the five-fold, the others the double.
    const Case cases[] = {{4, false, "btnCloseX2", 2, "view_reward_win_claimx2"},
                          {5, true, "btnCloseX5", 5, "view_reward_lose_claimx5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case gets a new scene, since a result that has been paid cannot be paid again.
        ResultScene scene;
        scene.PlayToResult(c.matchCounter, c.isDefeat);
        // Stored once, because Suffix depends on which panel is open and the clicks below may
        // change that.
        const std::string suffix = scene.Suffix();
        EXPECT_TRUE(scene.IsActive(c.button + suffix));
        EXPECT_FALSE(scene.IsActive((c.factor == 2 ? "btnCloseX5" : "btnCloseX2") + suffix));
        const MatchRewards::Bonus bonus = scene.results->reward().bonus();
        // With zero coins, a correct multiple and no payment at all would look the same, so the
        // balance checks below need a positive bonus.
        ASSERT_GT(bonus.coin, 0);
        const std::int32_t coin = GameMaster::UserCoin(), exp = GameMaster::UserExp();

        GameMaster::SetAdRewardIsLoaded(true);
        scene.Click(c.button + suffix);
        ASSERT_EQ(scene.ads.shows.size(), 1u);
        EXPECT_TRUE(scene.Logged(c.event));
        // Left early: nothing paid, the buttons stay.
        scene.ads.Finish(AdShowCompletion::Skipped);
        EXPECT_EQ(GameMaster::UserCoin(), coin);
        EXPECT_TRUE(scene.IsActive(c.button + suffix));
        // Watched to the end: the multiple, once; the single close pays nothing more.
        scene.Click(c.button + suffix);
        // From the 2 base coins this pays 4 for the double and 10 for the five-fold, as a total
        // and not on top of the single bonus.
        scene.ads.Finish(AdShowCompletion::Completed);
        EXPECT_EQ(GameMaster::UserCoin(), coin + c.factor * bonus.coin);
        EXPECT_EQ(GameMaster::UserExp(), exp + c.factor * bonus.exp);
        EXPECT_FALSE(scene.IsActive(c.button + suffix));
        EXPECT_FALSE(scene.IsActive("btnClose" + suffix));
        // The finished video is used up: the ready flag goes down and the same placement is loaded
        // again for the next offer.
        EXPECT_FALSE(GameMaster::AdRewardIsLoaded());
        EXPECT_EQ(scene.ads.loads.back(), MatchResults::kRewardedPlacement) << "a new video is asked for";
        // The multiplied coins shower over the panel and pay nothing more when they land.
        const KillFeedback* shower = scene.device->controller->GetComponent<KillFeedback>();
        ASSERT_NE(shower, nullptr);
        EXPECT_EQ(shower->BonusCoinsInFlight(), static_cast<std::size_t>(c.factor * bonus.coin));
        // Gives the flying coins time to land, so the balance can be compared once more with none
        // left in the air.
        scene.match.Run(6.0f);
        scene.device->Activate();
        EXPECT_EQ(shower->BonusCoinsInFlight(), 0u);
        EXPECT_EQ(GameMaster::UserCoin(), coin + c.factor * bonus.coin);
        // Tries the remaining ways to be paid: both close handlers, whichever panel was shown, and
        // another completed report. The balance must not move.
        scene.results->OnClickCloseLose();
        scene.results->OnClickCloseWin();
        scene.ads.Finish(AdShowCompletion::Completed);
        EXPECT_EQ(GameMaster::UserCoin(), coin + c.factor * bonus.coin);
    }
}

TEST(RewardedResultsTest, WithoutAVideoTheDefeatButtonsOpenTheReloadPanelAndPayNothing) {
    ResultScene scene;
    scene.PlayToResult(4, true);
    // The fake's IsLoaded still answers true, so the empty list of shows below proves that this
    // flag decides whether a video starts.
    GameMaster::SetAdRewardIsLoaded(false);
    const std::int32_t coin = GameMaster::UserCoin();
    scene.Click("btnCloseX2Lose");
    EXPECT_TRUE(scene.ads.shows.empty());
    EXPECT_TRUE(scene.IsActive("PanelReloadRewardAds"));
    scene.Click("btnCloseReloadRewardAds");
    EXPECT_FALSE(scene.IsActive("PanelReloadRewardAds"));
    // A completion nobody asked for pays nothing.
    scene.ads.Finish(AdShowCompletion::Completed);
    EXPECT_EQ(GameMaster::UserCoin(), coin);
}

TEST(RewardedResultsTest, AfterTheCloseThePlayersMetAreListedWithTheirRelationAndOneRequestGoesOut) {
    // Records the calls in order and adds nothing up, so the test can compare the exact sequence
    // of mission steps.
    struct Recorder : DailyMissionProgress {
        void AddMissionProgress(std::int32_t id, std::int32_t amount) override { added.emplace_back(id, amount); }
        std::vector<std::pair<std::int32_t, std::int32_t>> added;
    } missions;
    // Created before the scene and so destroyed after it, which keeps the recorder registered for
    // the whole match and its teardown.
    ScopedService<DailyMissionProgress> service(&missions);
    // The user's lists are read when the result component starts.
    ResultScene scene([](FakeSocial& social) {
        social.records["2001"] = {.avatar = "https://pictures.test/ok.png", .name = "Friendly", .level = 7};
        social.records["2002"] = {.avatar = "http://pictures.test/ok.png", .name = "Asked"};
        social.records["2003"] = {.avatar = "https://pictures.test/broken.png", .name = "Stranger"};
        // 2004 has no record: its row goes.
        social.friends = {{"2001", true}};
        social.requested = {{"2002", true}};
    });
    // The user's own id is put in the middle on purpose: five ids must give four rows, with the
    // order of the others kept.
    scene.device->controller->listFriendIdInRoom = {"2001", GameMaster::UserId(), "2002", "2003", "2004"};
    scene.PlayToResult(4, true);
    const std::int32_t coin = GameMaster::UserCoin();
    // The argument is evaluated before the click, while the result panel is still open, as Suffix
    // needs.
    scene.Click("btnClose" + scene.Suffix());
    EXPECT_EQ(GameMaster::UserCoin(), coin + scene.results->reward().bonus().coin);
    EXPECT_FALSE(scene.IsActive("PanelFriendInRoom")) << "the coins fly first";
    // The wait grows with the coins that fly: for the 2 coins of this defeat it is 2 * 0.02 + 2.1
    // = 2.14 s.
    scene.match.Run(scene.results->reward().bonus().coin * 0.02f + 2.1f, 0.1f);
    ASSERT_TRUE(scene.IsActive("PanelFriendInRoom"));
    EXPECT_FALSE(scene.IsActive("PanelDefeat"));

    auto* list = scene.device->controller->Ui().Find("PanelFriendInRoom")->GetComponent<PlayersMetList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Rows().size(), 4u) << "every player met but the user";
    struct Row {
        const char* id;
        bool isShown, hasRequest, hasRequested;
        const char* picture;  // how the avatar's sprite name starts: only an https picture that decodes shows
    };
    // A friend gets neither button, an already asked player the requested mark, and a stranger the
    // request button. Player 2004 keeps a place in Rows but is inactive, so the indices of the
    // others do not shift.
    const Row expected[] = {{"2001", true, false, false, "Avatars/"},
                            {"2002", true, false, true, "Char_Icons/"},
                            {"2003", true, true, false, "Char_Icons/"},
                            {"2004", false, true, false, ""}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].id);
        GameObject* row = list->Rows()[i].Get();
        ASSERT_NE(row, nullptr);
        auto* item = row->GetComponent<ItemFriendIngame>();
        EXPECT_EQ(item->friendId, expected[i].id);
        EXPECT_EQ(row->activeSelf(), expected[i].isShown);
        // Walks the direct children by name, inactive ones included, which is needed because the
        // hidden button of each row is checked too.
        const auto child = [row](const std::string& name) {
            for (std::size_t c = 0; c < row->transform().childCount(); ++c) {
                GameObject& object = row->transform().GetChild(c)->gameObject();
                if (object.name() == name) return &object;
            }
            // The cast gives this return the same type as the one in the loop; a bare nullptr
            // would make the lambda's deduced return types differ.
            return static_cast<GameObject*>(nullptr);
        };
        EXPECT_EQ(child("btnRequest")->activeSelf(), expected[i].hasRequest);
        EXPECT_EQ(child("btnRequested")->activeSelf(), expected[i].hasRequested);
        if (expected[i].isShown) {
            EXPECT_EQ(child("txtFriendName")->GetComponent<Label>()->text(), scene.social.records[expected[i].id].name);
            const std::string sprite = child("imgFriendAvatar")->GetComponent<Image>()->sprite;
            EXPECT_TRUE(sprite.starts_with(expected[i].picture)) << sprite;
        }
    }
    // The plain-http address is refused without a request.
    std::vector<std::string> fetched;
    for (const HttpRequest& request : scene.pictures.SentRequests()) fetched.push_back(request.url);
    // The broken picture was fetched and still shows the default icon, so that row covers a failed
    // decode, while 2002 covers an address that is not fetched at all.
    EXPECT_EQ(fetched, (std::vector<std::string>{"https://pictures.test/ok.png", "https://pictures.test/broken.png"}));
    auto* stranger = list->Rows()[2].Get()->GetComponent<ItemFriendIngame>();
    // The first click changes the relation to requested, and the second must then do nothing; the
    // single entry in the sent list shows it.
    stranger->OnClickRequest();
    stranger->OnClickRequest();
    EXPECT_EQ(scene.social.sent, std::vector<std::string>{"2003"});
    EXPECT_EQ(stranger->relation, PlayersMet::kRequested);
    using Missions = std::vector<std::pair<std::int32_t, std::int32_t>>;
    // The comparison covers order and count, so a step reported twice, for example by the second
    // request click, would fail here.
    EXPECT_EQ(missions.added, (Missions{{2, 1}, {3, 1}, {19, 1}, {15, 1}, {16, 1}, {11, 1}}))
        << "lost on Map_04 without kills, a friend among the players met, one request sent";
}

TEST(RewardedResultsTest, TheThirdMatchOffersAnUnownedRifleThatAWatchedVideoLendsForTheNextLife) {
    ResultScene scene;
    // The match adds one, which makes 3, the gap for a first offer while no free trial has been
    // shown yet.
    scene.device->controller->numberBattleCount = 2;  // this match is the third in the scene
    scene.PlayToResult(4, true);
    // Makes the draw repeatable. It has to come before the close, since the rifle is drawn on the
    // way to the next panel.
    scene.results->SeedRandom(3);
    scene.Click("btnClose" + scene.Suffix());
    scene.match.Run(scene.results->reward().bonus().coin * 0.02f + 2.1f, 0.1f);
    ASSERT_TRUE(scene.IsActive("PanelFreeTrial"));
    EXPECT_FALSE(scene.IsActive("PanelFriendInRoom"));
    // Making the offer starts the match count again and raises the number of offers, so the next
    // one needs a longer gap.
    EXPECT_EQ(scene.device->controller->numberBattleCount, 0);
    EXPECT_EQ(scene.results->numberShowFreeTrial(), 1);
    const std::int32_t rifle = scene.results->currFreeTrialGunRandom();
    // Checks membership in the list instead of one fixed id, so the test does not depend on which
    // rifle the seed happens to pick.
    ASSERT_TRUE(std::find(MatchRewards::kFreeTrialRifles.begin(), MatchRewards::kFreeTrialRifles.end(), rifle) !=
                MatchRewards::kFreeTrialRifles.end());
    EXPECT_EQ(scene.device->controller->Ui().Find("imgFreeTrialGun")->GetComponent<Image>()->sprite,
              "Gun_Icons/Gun_" + std::to_string(rifle));
    EXPECT_EQ(scene.device->controller->Ui().Text("txtFreeTrialDamage"),
              std::to_string(GameMaster::GetItemInfo(rifle, 1).Damage));

    GameMaster::SetAdRewardIsLoaded(true);
    scene.Click("btnEquipFreeTrialGun");
    scene.ads.Finish(AdShowCompletion::Skipped);
    EXPECT_TRUE(scene.IsActive("PanelFreeTrial")) << "a video left early lends nothing";
    // The second click works without setting the ready flag again, so a skipped video leaves both
    // the offer and the flag usable.
    scene.Click("btnEquipFreeTrialGun");
    scene.ads.Finish(AdShowCompletion::Completed);
    EXPECT_FALSE(scene.IsActive("PanelFreeTrial"));
    // The list of players met was held back by the offer and follows once the trial is settled.
    EXPECT_TRUE(scene.IsActive("PanelFriendInRoom"));
    // The lent rifle is kept in a separate temporary id, and the same id ends the name of the
    // logged event.
    EXPECT_EQ(GameMaster::ItemIdRifleInUserTmp(), rifle);
    EXPECT_TRUE(scene.Logged("FREE_TRIAL_INGAME_" + std::to_string(rifle)));
}

}  // namespace
}  // namespace sf::test
