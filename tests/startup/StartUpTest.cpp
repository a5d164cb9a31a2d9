#include "StartUpFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WidgetLookup.h"
#include "session/LoadingHomeScene.h"

namespace sf::test {
namespace {

// Matches by substring, so a user check and a user creation both count if their address holds
// "/users". An empty list gives false.
bool HasUserRequest(const std::vector<HttpRequest>& requests) {
    return std::any_of(requests.begin(), requests.end(), [](const HttpRequest& request) {
        return request.url.find("/users") != std::string::npos;
    });
}

TEST_F(StartUpTest, AFreshInstallCreatesTheUserPicksAGenderAndReachesHomeThenReturnsWithoutTheCloud) {
    Launch();
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 40), 0);
    for (const char* line : {"Gamemaster start...", "Run startup code", "Load setting params",
                             "Start init sdk", "Create new user or restore user exit", "Login Sucess"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    // Kept to compare after the second run, which must neither replace the id nor ask the cloud
    // for it.
    const std::string userId = Pref("user_id");
    EXPECT_FALSE(userId.empty());
    EXPECT_EQ(Pref("gc_user_id"), leaderboard.LocalUser().id);
    const std::string items = Pref("list_user_item");
    // The prefix stops inside the sixth entry because the skin id varies: 3101 to 3105 all begin
    // with 31. The five full entries, this skin and one more make the 7 expected below.
    EXPECT_TRUE(items.starts_with("1101:1,1201:1,1301:1,1401:1,2101:1,31")) << items;
    const int policeSkin = GameMaster::ItemIdPolicerInUser();
    EXPECT_TRUE(policeSkin >= 3101 && policeSkin <= 3105) << "headless picks male: " << policeSkin;
    EXPECT_EQ(GameMaster::ListItemUser().Size(), 7u)
        << "the hand-over loads the list the gender choice stored";
    EXPECT_FALSE(GameMaster::ListItemInfo().IsEmpty()) << "and the catalogue";

    ASSERT_GT(RunUntil([&] { return engine().activeSceneIndex() == 1; }, 5), 0);
    EXPECT_TRUE(log.Contains("Home scene loaded"));
    ASSERT_NE(GameMasterStartUp::staticScript, nullptr) << "the hub's object survives the scene load";

    // The second run on this device: the stored user id takes the returning path.
    const std::size_t requestsBefore = cloud.Requests().size();
    // Without this, a line logged by the first run could pass as one from the second.
    log.Clear();
    Launch();
    const double home = RunUntil([&] { return IsShown("LoadingHomeScene"); }, 10);
    EXPECT_TRUE(log.Contains("Load home scene when user exited"));
    // 0.25 + 0.25 + 0.5 + 1.25 + 1 s, plus one 0.3 s wait for the services to answer.
    EXPECT_NEAR(home, 3.25 + 0.3, 3 * kFrame);
    // Taken once, so that both iterators below belong to the same vector. Skipping the first
    // requestsBefore entries leaves out the first run's own user requests.
    const auto requests = cloud.Requests();
    EXPECT_FALSE(HasUserRequest({requests.begin() + static_cast<long>(requestsBefore), requests.end()}));
    EXPECT_EQ(Pref("user_id"), userId);
}

TEST_F(StartUpTest, ServicesThatNeverGetReadyDelayTheRemoteConfigurationByNineAndAHalfSeconds) {
    readiness.SetHeld(true);
    Launch();
    // Timing starts at the first readiness check, not at launch, so the steps before it don't
    // count towards the 9.5 s.
    const double checkStarted = RunUntil([&] { return readiness.CheckCount() > 0; }, 2);
    const double configShown = RunUntil([&] { return IsShown("txtLoadConfig"); }, 12);
    // 30 x 0.3 + 0.5 = 9.5. The tolerance allows one wait more or less, plus three frames for the
    // polling.
    EXPECT_NEAR(configShown - checkStarted, 9.5, 0.3 + 3 * kFrame) << "30 waits of 0.3 s plus 0.5 s";
    EXPECT_FALSE(GameMasterStartUp::staticScript->isFirebaseInitialized);
    EXPECT_EQ(GameMasterStartUp::staticScript->dependencyStatus, 7);
}

TEST_F(StartUpTest, ASilentCloudShowsTheErrorPanelAfterThirtyAndAHalfSecondsAndALateAnswerStillCounts) {
    cloud.Hold(true);
    Launch();
    // The connecting text marks the start of the measured wait; the 30.5 s below run from here,
    // not from launch.
    const double checkStarted = RunUntil([&] { return IsShown("txtConnectServer"); }, 6);
    ASSERT_GT(checkStarted, 0);
    const double panel = RunUntil([&] { return IsShown("LoadDataError"); }, 32);
    EXPECT_NEAR(panel - checkStarted, 30.5, 3 * kFrame);
    EXPECT_FALSE(IsShown("IndicatorLoading"));
    const auto events = analytics.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "NETWORK_CREATE_USER_ERROR"), events.end());
    // Giving up on the cloud must not leave a user id behind, or the next launch would take the
    // returning path.
    EXPECT_TRUE(Pref("user_id").empty());

    // No button is pressed: the held answer alone has to move start-up on from the error panel.
    cloud.Hold(false);
    EXPECT_GT(RunUntil([&] { return IsShown("PanelSelectGender"); }, 10), 0)
        << "the late answer (no user yet) goes on to create one";
    EXPECT_FALSE(IsShown("LoadDataError")) << "no Skip beside the creation";
    EXPECT_FALSE(IsShown("txtConnectServer")) << "connected: the status line makes way for the choice";
    EXPECT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 10), 0);
    EXPECT_FALSE(Pref("user_id").empty());
    // The late answer continues the one start-up under way, so it must lead to a single creation.
    EXPECT_EQ(CountUserCreations(), 1u);
}

TEST_F(StartUpTest, ALateCheckAnswerAfterSkipIsDroppedSoTheDeviceOwnsOneRecord) {
    cloud.Hold(true);
    Launch();
    ASSERT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
    ASSERT_TRUE(ClickButton(engine(), "btnSkip"));
    cloud.Hold(false);  // the check answers first, "nobody yet", then the creation Skip started
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 10), 0);
    // The condition is never true, so this just runs two more seconds. That gives a second
    // creation time to show up before the count is checked.
    RunUntil([] { return false; }, 2);
    EXPECT_TRUE(log.Contains("late answer was dropped"));
    EXPECT_EQ(CountUserCreations(), 1u);
    EXPECT_FALSE(Pref("user_id").empty());
}

TEST_F(StartUpTest, RetryLeavesOnlyTheNewestCheckToAnswer) {
    cloud.Hold(true);
    Launch();
    ASSERT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
    // Retry sends a second check while the first is still held. If both answers counted, each
    // "nobody yet" would create a user.
    ASSERT_TRUE(ClickButton(engine(), "btnRetry"));
    cloud.Hold(false);  // the first check and the retried one both say "nobody yet"
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 10), 0);
    // Leaves two seconds for the older check's answer to do harm before the creations are counted.
    RunUntil([] { return false; }, 2);
    EXPECT_EQ(CountUserCreations(), 1u);
}

TEST_F(StartUpTest, AUserCheckAnswerThatIsNotJsonShowsTheErrorPanelInsteadOfMakingASecondUser) {
    Launch();
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 40), 0);
    const std::string first = Pref("user_id");
    store.DeleteAll();  // a fresh install on the same device

    cloud.SetFault(CloudFault::GarbledUserCheck);
    Launch();
    ASSERT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
    // The count covers both launches, so the 1 is the first run's user. An unreadable answer must
    // not be taken for "nobody yet".
    EXPECT_EQ(CountUserCreations(), 1u);
    EXPECT_TRUE(Pref("user_id").empty());

    cloud.SetFault(CloudFault::None);
    ASSERT_TRUE(ClickButton(engine(), "btnRetry"));
    ASSERT_GT(RunUntil([&] { return log.Contains("Login Sucess"); }, 10), 0);
    // Retry repeats the check, and a readable answer now finds the user already in the cloud, so
    // the id comes back and the count stays at 1.
    EXPECT_EQ(Pref("user_id"), first);
    EXPECT_EQ(CountUserCreations(), 1u);
}

TEST_F(StartUpTest, AMisbehavingCloudEndsInTheErrorPanelAndRetryRecovers) {
    for (const CloudFault fault : {CloudFault::Refused, CloudFault::ServerError, CloudFault::Garbage}) {
        // Adds the fault's number to any failure message, as the checks are the same in each
        // round.
        SCOPED_TRACE(static_cast<int>(fault));
        cloud.SetFault(fault);
        Launch();
        EXPECT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
        EXPECT_TRUE(Pref("user_id").empty());

        cloud.SetFault(CloudFault::None);
        ASSERT_TRUE(ClickButton(engine(), "btnRetry"));
        // Checked straight after the click, before RunUntil is called again: Retry itself has to
        // swap the panel for the loading indicator.
        EXPECT_FALSE(IsShown("LoadDataError"));
        EXPECT_TRUE(IsShown("IndicatorLoading"));
        EXPECT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 10), 0);
        EXPECT_FALSE(Pref("user_id").empty());
        // Each round must start without a stored id, or Launch would take the returning path and
        // never reach the user check. The log goes too, since the old "LoadDataToHome" line would
        // end the next wait at once.
        store.DeleteAll();
        log.Clear();
    }
}

TEST_F(StartUpTest, AHeadlessRunAgainstAnUnreachableCloudSaysWhyItWaits) {
    cloud.SetFault(CloudFault::Refused);
    Launch();
    ASSERT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
    EXPECT_TRUE(
        log.Contains("Headless run: the cloud did not answer the user check, so the error panel is up"));
    EXPECT_TRUE(
        log.Contains("a player would press Retry (check the cloud again) or Skip (create a new user)"));

    // The headless lines from the first launch would otherwise break the check that a player's run
    // logs none.
    log.Clear();
    Launch(false);
    ASSERT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
    EXPECT_FALSE(log.Contains("Headless run:")) << "a player sees the panel";
}

TEST_F(StartUpTest, SkipCreatesANewUserEvenWhenTheDeviceHasOne) {
    Launch();
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 40), 0);
    const std::string first = Pref("user_id");
    store.DeleteAll();  // a fresh install on the same device

    // The failing check hides the existing user and brings up the panel. The fault is lifted
    // before Skip so that the creation itself can succeed.
    cloud.SetFault(CloudFault::ServerError);
    Launch();
    ASSERT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
    cloud.SetFault(CloudFault::None);
    log.Clear();
    ASSERT_TRUE(ClickButton(engine(), "btnSkip"));
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 10), 0);
    EXPECT_FALSE(Pref("user_id").empty());
    // Skip creates without looking the device up first, so the id differs. Retry in the same
    // situation would bring the first id back.
    EXPECT_NE(Pref("user_id"), first);
}

TEST_F(StartUpTest, AFoundUserSkipsTheGenderPanelAndTheGenderChoiceKeepsARestoredItemList) {
    Launch();
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 40), 0);
    const std::string first = Pref("user_id");
    store.DeleteAll();

    log.Clear();
    // A headless launch makes the gender choice by itself. With that off, getting home shows that
    // no choice was asked for.
    Launch(false);
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 40), 0);
    EXPECT_EQ(Pref("user_id"), first) << "the device's user was found in the cloud";
    EXPECT_FALSE(IsShown("PanelSelectGender"));

    // The count of 3 for 1101 tells this list from the starting one, which has 1101:1, so an
    // overwrite by the gender choice would show.
    GameMaster::Prefs()->SetString("list_user_item", "1101:3,3107:1,3205:1");
    GameMasterStartUp::staticScript->ToggleGenderFemale.Get()->SetIsOn(true);
    GameMasterStartUp::staticScript->OnClickSelectGender();
    EXPECT_EQ(Pref("list_user_item"), "1101:3,3107:1,3205:1");
}

TEST_F(StartUpTest, AFailedLeaderboardSignInStillReachesHomeAndTheHomeSignInStoresTheIdentity) {
    leaderboard.SetAuthenticationFails(true);
    Launch();
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 40), 0);
    EXPECT_TRUE(log.Contains("Login failed"));
    EXPECT_TRUE(Pref("gc_user_id").empty());
    // True even though the sign-in failed, so this flag can't be used to tell whether an identity
    // was stored.
    EXPECT_TRUE(GameMaster::LoggedToGameCenter());

    GameMaster::LogInToGameCenterInHome();
    engine().StepFrame(kFrame);
    // The two spaces are part of the logged text, and the match is exact.
    EXPECT_TRUE(log.Contains("Login failed  in home"));
    leaderboard.SetAuthenticationFails(false);
    GameMaster::LogInToGameCenterInHome();
    engine().StepFrame(kFrame);
    EXPECT_TRUE(log.Contains("Login Sucess in home"));
    EXPECT_EQ(Pref("gc_user_id"), leaderboard.LocalUser().id);
    EXPECT_EQ(Pref("gc_user_name"), leaderboard.LocalUser().userName);
}

TEST_F(StartUpTest, AfterAnAccountDeletionAFreshHubRunsTheWholeStartUpAgain) {
    Launch();
    ASSERT_GT(RunUntil([&] { return engine().activeSceneIndex() == 1; }, 40), 0);
    const std::string first = Pref("user_id");

    // What the settings page does once the deletion is confirmed.
    store.DeleteAll();
    // The hub outlives scene loads, so loading scene 0 alone would keep the old one with its
    // finished start-up.
    engine().Destroy(GameMasterStartUp::staticScript->gameObject());
    engine().LoadScene(0);
    log.Clear();
    ASSERT_GT(RunUntil([&] { return engine().activeSceneIndex() == 1; }, 40), 0);
    EXPECT_TRUE(log.Contains("Create new user or restore user exit"));
    EXPECT_EQ(Pref("user_id"), first)
        << "the cloud records were kept here, so the device's user is found again";
    EXPECT_EQ(engine().FindObjectsOfType<GameMasterStartUp>().size(), 1u) << "one hub, not two";
}

TEST_F(StartUpTest, TheStartUpTextsAreInThePlayersLanguage) {
    // A missing object or label gives "(no label)", so the comparison fails with a readable value
    // instead of a null dereference.
    const auto text = [&](std::string_view name) {
        const GameObject* object = engine().Find(name, true);
        const Label* label = object != nullptr ? object->GetComponent<Label>() : nullptr;
        return label != nullptr ? label->text() : std::string("(no label)");
    };
    device.SetSystemLanguage("Russian");
    // A refused cloud brings up the error panel as well, so one run passes through all the status
    // texts and both buttons.
    cloud.SetFault(CloudFault::Refused);
    // Not headless, so the gender panel waits for a choice and its texts can be read.
    Launch(false);
    ASSERT_GT(RunUntil([&] { return IsShown("txtInitGame"); }, 2), 0);
    EXPECT_EQ(text("txtInitGame"), "Инициализация игры...");
    ASSERT_GT(RunUntil([&] { return IsShown("txtLoadConfig"); }, 12), 0);
    EXPECT_EQ(text("txtLoadConfig"), "Загрузка настроек...");
    ASSERT_GT(RunUntil([&] { return IsShown("txtConnectServer"); }, 6), 0);
    EXPECT_EQ(text("txtConnectServer"), "Подключение к серверу...");
    ASSERT_GT(RunUntil([&] { return IsShown("LoadDataError"); }, 40), 0);
    EXPECT_EQ(text("LoadDataError"), "Не удаётся подключиться к серверу");
    EXPECT_EQ(text("btnRetry"), "Повторить");
    EXPECT_EQ(text("btnSkip"), "Пропустить");

    cloud.SetFault(CloudFault::None);
    ASSERT_TRUE(ClickButton(engine(), "btnSkip"));
    ASSERT_GT(RunUntil([&] { return IsShown("PanelSelectGender"); }, 10), 0);
    EXPECT_EQ(text("PanelSelectGender"), "Выберите персонажа");
    EXPECT_EQ(text("ToggleGenderMale"), "Мужской");
    EXPECT_EQ(text("ToggleGenderFemale"), "Женский");
    EXPECT_EQ(text("btnSelectGender"), "Подтвердить");
}

TEST_F(StartUpTest, TheLanguageComesFromTheSystemOnlyWhenNoneIsStored) {
    // Pairs a system language name with the setting number it must give. "Chinese" has its own
    // number, 6, while both written variants and Malay give 1, the same as "Unknown".
    const std::pair<const char*, int> cases[] = {
        {"French", 2}, {"Chinese", 6}, {"ChineseSimplified", 1}, {"ChineseTraditional", 1},
        {"Malay", 1},  {"Thai", 12},   {"Unknown", 1},
    };
    for (const auto& [language, expected] : cases) {
        store.DeleteAll();
        device.SetSystemLanguage(language);
        Launch();
        RunUntil([&] { return log.Contains("Start init sdk"); }, 1);
        EXPECT_EQ(GameMaster::SettingLanguage(), expected) << language;
        // Otherwise the old "Start init sdk" line would end the next round's wait before its
        // language was worked out.
        log.Clear();
    }
    // 0, -1 and 13 count as nothing stored, so Korean from the system gives 4. A stored 3 is valid
    // and wins over the system language.
    for (const int stored : {0, -1, 13, 3}) {
        store.DeleteAll();
        device.SetSystemLanguage("Korean");
        Launch();
        // Stored after Launch but before any frames are run here, so the value is in place when
        // start-up goes on to settle the language.
        GameMaster::SetSettingLanguage(stored);
        RunUntil([&] { return log.Contains("Start init sdk"); }, 1);
        EXPECT_EQ(GameMaster::SettingLanguage(), stored == 3 ? 3 : 4) << stored;
        log.Clear();
    }
}

}  // namespace
}  // namespace sf::test
