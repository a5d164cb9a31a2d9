// The profile page in the loaded home against a real cloudd: what it shows, the
// rename rule, the social link through the social-login stand-in, and account
// recovery, which lists and copies only accounts indexed under the social id the
// stand-in vouches for in its current session.
#include <gtest/gtest.h>

#include <algorithm>

#include "AvatarStandIn.h"
#include "HomeFixture.h"
#include "home/HomeProfile.h"
#include "home/HomeProfileRecovery.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/social/InProcessSocialLogin.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WidgetLookup.h"
#include "session/CheckedPrefs.h"
#include "session/SocialLoginBinding.h"

namespace sf::test {
namespace {

class ProfilePageTest : public HomeTest {
protected:
    // Puts a cloud client that speaks to the social-login stand-in in place of the plain one.
    void LinkSocialService() {
        // The build order matters: the binding is constructed on the login service, and the cloud
        // client is handed the binding, so each needs the one before it.
        social = std::make_unique<InProcessSocialLogin>(Poster());
        social->Initialize([](bool) {});
        binding = std::make_unique<SocialLoginBinding>(*social);
        // The clock is passed as a lambda, so the client sees the current value of localNow
        // whenever it asks, not the value at construction.
        linked = std::make_unique<CloudClient>(
            *http, CloudClientSettings{cloudRoot, cloudRoot + "getCurrTime", deviceId, [this] { return localNow; }, 5},
            Poster(), binding.get());
        // Services gets raw pointers while the fixture keeps ownership, so these objects must
        // outlive the running home.
        Services::Set<CloudClient>(linked.get());
        Services::Set<SocialLoginService>(social.get());
        // Gives the loop a moment to handle work posted during the setup before the test goes on.
        RunFor(0.1);
    }
    // ASSERT macros need a function that returns void. A failure here ends only this helper, and
    // the calling test carries on.
    void OpenProfile() {
        ASSERT_TRUE(ClickButton(*engine, "btnProfile"));
        ASSERT_TRUE(IsShown("ProfileUI"));
    }
    // Looks the field up anew on each call, so no reference is kept across a reload. The home must
    // be loaded, because both lookups are dereferenced directly.
    TextInput& NameInput() { return *engine->Find("inputName", true)->GetComponent<TextInput>(); }
    void TearDown() override {
        // The home stops first, while the services it was given still exist. The rest is then
        // released against the build order: the client before the binding it points to, the
        // binding before the login service it refers to.
        Quit();
        linked.reset();
        binding.reset();
        social.reset();
    }
    // A device of its own made an account on this cloudd and indexed it under `socialId`;
    // the store file is dropped afterwards, so the next launch is a new player.
    std::string MakeOtherAccount(const std::string& otherDevice, const std::string& socialId, std::int32_t level,
                                 const std::string& items) {
        // The fixture's own device id is set aside and put back at the end, so the test's later
        // Launch runs as its own device and not as this one.
        const std::string own = deviceId;
        deviceId = otherDevice;
        Launch();
        const std::string userId = GameMaster::UserId();
        // Exp 40, 7 wins and policer 3102 are the values the recovery test looks for after the
        // copy. No coin field is set here, which that test counts on when it expects 100 coins.
        nlohmann::ordered_json fields;
        fields["level"] = level;
        fields["exp"] = 40;
        fields["list_item"] = items;
        fields["policer_in_use"] = 3102;
        fields["team_win"] = 7;
        GameMaster::UpdateUserData(userId, fields);
        GameMaster::StoreFbId(socialId, userId);
        // The two writes above do not wait for cloudd, so both results are polled before the game
        // quits. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(RecordOnceItHolds([level](const auto& record) { return record.value("level", 0) == level; }));
        EXPECT_TRUE(IsIndexedUnder(socialId, userId));
        // The game has to be down before its store is deleted, or it would still be working on the
        // files.
        Quit();
        // SQLite can keep recent writes in the -wal file next to the database, so the side files
        // go as well. A file that is not there is no error: remove just returns false.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(folder.Path() / (std::string("preferences.db") + suffix));
        deviceId = own;
        return userId;
    }
    // Fire-and-forget writes land when cloudd commits them: reads again, a little apart,
    // until `isDone` holds for this user's record (30 s at most: a guard for a loaded machine, not a wait).
    std::optional<nlohmann::ordered_json> RecordOnceItHolds(
        const std::function<bool(const nlohmann::ordered_json&)>& isDone) {
        // Holds the latest read even if the condition is never met. Callers therefore check the
        // fields again afterwards, and a timeout shows up as a mismatch with the value actually
        // stored.
        std::optional<nlohmann::ordered_json> record;
        for (int attempt = 0; attempt < 300; ++attempt) {
            record = CloudRecord();
            // A missing record counts as not yet written, so isDone is called only with a record
            // that exists.
            if (record && isDone(*record)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return record;
    }
    // Reads the social index until it lists `userId`, as above.
    bool IsIndexedUnder(const std::string& socialId, const std::string& userId) {
        // Up to 50 rounds with 100 ms pauses, so about 5 s of pausing on top of the time the
        // replies take.
        for (int attempt = 0; attempt < 50; ++attempt) {
            bool isAnswered = false;
            bool isListed = false;
            GameMaster::GetListUserIdByFbId(socialId, [&](const std::optional<nlohmann::ordered_json>& entries) {
                isAnswered = true;
                // A reply without entries still counts as an answer. The round ends as not listed
                // and the next one asks again.
                if (!entries) return;
                // The keys play no part; a match is made on user_id alone. The is_object check
                // comes first because value() throws on JSON that is not an object.
                for (const auto& [key, entry] : entries->items())
                    isListed = isListed || (entry.is_object() && entry.value("user_id", "") == userId);
            });
            if (RunUntil([&] { return isAnswered; }, 30) && isListed) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Returns the ids in the order of the list's children, and an empty vector when the list
    // object is not found.
    std::vector<std::string> ListedIds() const {
        std::vector<std::string> ids;
        const GameObject* content = engine->Find("ListRecoveryAccountContent", true);
        for (std::size_t i = 0; content != nullptr && i < content->transform().childCount(); ++i) {
            const GameObject& entry = content->transform().GetChild(i)->gameObject();
            // A destroyed entry can still hang under its parent. Counting it would report accounts
            // from a list that has already been replaced.
            if (entry.isDestroyed()) continue;
            if (const auto* item = entry.GetComponent<ItemRecoveryAccount>()) ids.push_back(item->currUserId);
        }
        return ids;
    }

    // Members are destroyed in reverse order of declaration, so this order also releases the
    // client first and the login service last.
    std::unique_ptr<InProcessSocialLogin> social;
    std::unique_ptr<SocialLoginBinding> binding;
    std::unique_ptr<CloudClient> linked;
};

TEST_F(ProfilePageTest, ThePageShowsTheProfileAndTakesABetterNameWhenNeverRenamed) {
    Launch();
    // A player who never renamed gets the leaderboard name.
    GameMaster::Prefs()->SetString("user_name_random", GameMaster::UserName());
    // Both prefs are set before the page opens, because opening it is what takes over the better
    // name. The hub, the input field and the label must then agree on it.
    GameMaster::Prefs()->SetString("gc_user_name", "Harbor Fox");
    GameMaster::SetTeamDrovikWinCount(4);
    OpenProfile();
    EXPECT_EQ(GameMaster::UserName(), "Harbor Fox");
    EXPECT_EQ(NameInput().text(), "Harbor Fox");
    EXPECT_EQ(Text("txtUserName"), "Harbor Fox");
    EXPECT_EQ(Text("txtUserId"), GameMaster::UserId());
    EXPECT_EQ(Text("txtUserLevel"), std::to_string(GameMaster::UserLevel()));
    EXPECT_EQ(Text("txtHp"), std::to_string(GameMaster::CurrLevelInfo().HpMax));
    EXPECT_EQ(Text("txtTeamDrovikWin"), "4");
    // The hub changes at once but the cloud record follows later, so the record is polled until
    // the new name arrives.
    const auto record = RecordOnceItHolds([](const auto& r) { return r.value("name", "") == "Harbor Fox"; });
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["name"], "Harbor Fox");
    // The search name is the name in lower case: "Harbor Fox" is stored as "harbor fox".
    EXPECT_EQ((*record)["name_search"], "harbor fox");

    ASSERT_TRUE(ClickButton(*engine, "btnCopyPlayerId"));
    EXPECT_EQ(device.GetClipboardText(), GameMaster::UserId());
}

TEST_F(ProfilePageTest, RenamingFollowsTheHomesNameRule) {
    Launch();
    OpenProfile();
    const std::string before = GameMaster::UserName();
    // A null `stored` means the player's name must not change. A null `shown` means the field must
    // fall back to the name held before the edit.
    struct Case {
        const char* typed;
        const char* stored;  // the name afterwards
        const char* shown;   // the field afterwards
    };
    const Case cases[] = {
        {"  ab  ", nullptr, "  ab  "},            // too short: nothing happens, the field keeps it
        {"Big Shithead", nullptr, nullptr},       // banned: the field goes back to the name
        {"  Quiet Lynx ", "Quiet Lynx", "Quiet Lynx"},
    };
    for (const Case& c : cases) {
        // Read again in each round, since an accepted case changes the name that the next one has
        // to be compared with.
        const std::string current = GameMaster::UserName();
        NameInput().ActivateInputField();
        // Setting the text this way skips the change handlers, so it is EndEdit that submits the
        // typed name to the rule.
        NameInput().SetTextWithoutNotify(c.typed);
        NameInput().EndEdit();
        EXPECT_EQ(GameMaster::UserName(), c.stored ? c.stored : current) << c.typed;
        EXPECT_EQ(NameInput().text(), c.shown ? c.shown : current) << c.typed;
    }
    // Only the last case is accepted. Its surrounding blanks are gone: "  Quiet Lynx " became
    // "Quiet Lynx".
    EXPECT_EQ(Text("txtUserName"), "Quiet Lynx");
    const auto record = RecordOnceItHolds([](const auto& r) { return r.value("name", "") == "Quiet Lynx"; });
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["name"], "Quiet Lynx");
    EXPECT_EQ((*record)["name_search"], "quiet lynx");
    // Makes sure the player did not start out with the target name, in which case the checks above
    // would prove nothing.
    EXPECT_NE(before, "Quiet Lynx");
}

TEST_F(ProfilePageTest, TheSocialLinkBringsTheProfileIntoTheHubAndTheRecord) {
    Launch();
    LinkSocialService();
    OpenProfile();
    EXPECT_TRUE(IsShown("txtLinkSocial"));
    // The cancelled attempt comes first and uses the same button, so the later success can be put
    // down to the login result alone.
    social->SetLoginCancelled(true);
    ASSERT_TRUE(ClickButton(*engine, "imgAvatar"));
    // Nothing is expected to happen, so there is no condition to wait for; a fixed half second
    // gives a wrong change time to show.
    RunFor(0.5);
    EXPECT_FALSE(social->IsLoggedIn());
    EXPECT_EQ(GameMaster::FbId(), "") << "a cancelled login changes nothing";

    social->SetLoginCancelled(false);
    ASSERT_TRUE(ClickButton(*engine, "imgAvatar"));
    ASSERT_TRUE(RunUntil([] { return !GameMaster::FbId().empty(); }, 30));
    EXPECT_EQ(GameMaster::FbId(), "1000000001");
    EXPECT_EQ(GameMaster::FbName(), "Test Player");
    EXPECT_EQ(GameMaster::FbAvatar(), "https://social.test/t.png");
    // The hub already has the identity at this point; the short run lets the open page catch up
    // with it.
    RunFor(0.1);
    EXPECT_EQ(Text("txtSocialName"), "Test Player");
    EXPECT_FALSE(IsShown("txtLinkSocial"));
    // A missing fb_link reads as "" through the default, so the wait ends only once a real link is
    // stored. The other fields are then checked on the same record.
    const auto record = RecordOnceItHolds([](const auto& r) { return r.value("fb_link", "") != ""; });
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["fb_id"], "1000000001");
    EXPECT_EQ((*record)["avatar"], "https://social.test/t.png");
    EXPECT_EQ((*record)["fb_link"], "https://social.test/test");
}

TEST_F(ProfilePageTest, TheSocialPictureReplacesTheCharacterIconOnlyWhenItIsAnHttpsPictureThatDecodes) {
    // The first two addresses differ only in the scheme, so the second shows that http alone is
    // enough to refuse a picture. The third is https but does not decode, and the last has no
    // address at all.
    const std::tuple<const char*, const char*> cases[] = {{"https://pictures.test/ok.png", "Avatars/"},
                                                          {"http://pictures.test/ok.png", "Char_Icons/"},
                                                          {"https://pictures.test/broken.png", "Char_Icons/"},
                                                          {"", "Char_Icons/"}};
    for (const auto& [address, picture] : cases) {
        SCOPED_TRACE(address);
        Launch();
        InProcessHttpClient pictures(AnswerPictures, Poster());
        Services::Set<HttpClient>(&pictures);
        // Set before the page opens, so the page finds the address when it fills itself.
        GameMaster::SetFbAvatar(address);
        OpenProfile();
        RunFor(0.2);
        // The search is limited to the profile page, so an object of the same name elsewhere in
        // the home cannot be picked up.
        GameObject* shown = FindInPage(*engine->Find("ProfileUI", true), "imgAvatar");
        ASSERT_NE(shown, nullptr);
        const std::string sprite = shown->GetComponent<Image>()->sprite;
        // Only the folder is compared, since it tells where the picture came from; the rest of the
        // sprite name is free.
        EXPECT_TRUE(sprite.starts_with(picture)) << sprite;
        EXPECT_TRUE(IsShown("PlayerPos")) << "the main page's preview stands between the columns";
        // `pictures` dies at the end of this round. The home is stopped first and the service is
        // then cleared, so nothing is left pointing at it when the next round launches.
        Quit();
        Services::Set<HttpClient>(nullptr);
    }
}

TEST_F(ProfilePageTest, RecoveryListsAndCopiesOnlyAccountsOfTheVouchedSocialId) {
    const std::string vouched = "1000000001";  // the stand-in's signed-in identity
    const std::string recovered =
        MakeOtherAccount("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1", vouched, 12, "1101:1,1102:3,3101:1,3102:1");
    // Level 40 against the other account's 12 lets a later check tell which of the two was copied.
    const std::string stranger = MakeOtherAccount("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa2", "2000000002", 40, "1101:5");
    Launch();
    const std::string ownId = GameMaster::UserId();
    const std::string ownName = GameMaster::UserName();
    // Confirms that dropping the store really gave a new player; otherwise the test would be
    // recovering its own account.
    ASSERT_NE(ownId, recovered);
    GameMaster::StoreFbId(vouched, ownId);  // the player's own account is in the index too
    ASSERT_TRUE(IsIndexedUnder(vouched, ownId));
    // A social id on the device that the service does not vouch for opens nothing.
    GameMaster::SetFbId("2000000002");
    LinkSocialService();

    ASSERT_TRUE(ClickButton(*engine, "btnSetting"));
    ASSERT_TRUE(ClickButton(*engine, "btnRecoverAccount"));
    EXPECT_TRUE(IsShown("PanelAskRecoverAccount"));
    // The three devices share the test's leaderboard player, so its index holds all three
    // accounts; the list offers the two others.
    ASSERT_TRUE(ClickButton(*engine, "btnRecoverByGameCenter"));
    ASSERT_TRUE(RunUntil([] { return !HomeProfileRecovery::staticScript->isLoading; }, 30));
    std::vector<std::string> byLeaderboard = ListedIds();
    std::sort(byLeaderboard.begin(), byLeaderboard.end());
    // Both sides are sorted, because the order of the user ids is not known in advance.
    std::vector<std::string> others{recovered, stranger};
    std::sort(others.begin(), others.end());
    EXPECT_EQ(byLeaderboard, others);
    EXPECT_FALSE(IsShown("NoData"));
    ASSERT_TRUE(ClickButton(*engine, "btnHidePanelSelectRecoverAccount"));
    ASSERT_TRUE(ClickButton(*engine, "btnRecoverAccount"));
    // Not signed in: no list at all.
    ASSERT_TRUE(ClickButton(*engine, "btnRecoverByFacebook"));
    EXPECT_TRUE(IsShown("NoData"));
    EXPECT_FALSE(IsShown("loading360"));
    EXPECT_TRUE(ListedIds().empty());

    bool isSignedIn = false;
    // Signs in at the service itself, not through the profile page. The list shown before is not
    // refreshed by this, so the panel is closed and opened again below.
    social->LogInWithReadPermissions({"public_profile"}, [&](const SocialLoginResult& result) {
        isSignedIn = result.isSuccess;
    });
    ASSERT_TRUE(RunUntil([&] { return isSignedIn; }, 5));
    ASSERT_TRUE(ClickButton(*engine, "btnHidePanelSelectRecoverAccount"));
    ASSERT_TRUE(ClickButton(*engine, "btnRecoverAccount"));
    ASSERT_TRUE(ClickButton(*engine, "btnRecoverByFacebook"));
    EXPECT_FALSE(IsShown("PanelAskRecoverAccount"));
    ASSERT_TRUE(RunUntil([] { return !HomeProfileRecovery::staticScript->isLoading; }, 30));
    // The exact match also rules out the player's own id, which was indexed under this same social
    // id above.
    EXPECT_EQ(ListedIds(), std::vector<std::string>{recovered}) << "never the player's own, never the stranger";
    EXPECT_FALSE(IsShown("NoData"));
    const std::string entryName = "ItemRecoveryAccount_" + recovered;
    ASSERT_TRUE(RunUntil([&] { return IsShown(entryName); }, 30));
    EXPECT_EQ(engine->Find(entryName, true)->transform().Find("txtLevel")->gameObject().GetComponent<Label>()->text(),
              "12");

    // An account the list did not offer is not copied, even when asked for by id.
    HomeProfileRecovery::staticScript->Recover(stranger);
    // A refused copy gives no signal to wait for, so the loop runs for a second before the level
    // is checked.
    RunFor(1.0);
    EXPECT_NE(GameMaster::UserLevel(), 40);
    EXPECT_FALSE(IsShown("PanelRecoverOK"));

    ASSERT_TRUE(ClickButton(*engine, "btnRecovery"));
    ASSERT_TRUE(RunUntil([this] { return IsShown("PanelRecoverOK"); }, 30));
    EXPECT_EQ(GameMaster::UserLevel(), 12);
    EXPECT_EQ(GameMaster::UserExp(), 40);
    EXPECT_EQ(GameMaster::UserCoin(), 100) << "no coin in the record gives 100";
    EXPECT_EQ(GameMaster::TeamDrovikWinCount(), 7);
    EXPECT_EQ(GameMaster::ItemIdPolicerInUser(), 3102);
    EXPECT_TRUE(GameMaster::CheckItemHave(1102));
    EXPECT_EQ(GameMaster::UserId(), ownId) << "the identity stays";
    EXPECT_EQ(GameMaster::UserName(), ownName);

    // The launch may have logged the same line already. Without clearing, the wait below could end
    // before the reload.
    log.Clear();
    ASSERT_TRUE(ClickButton(*engine, "btnCloseRecoverOK"));
    ASSERT_TRUE(RunUntil([this] { return log.Contains("Home is start complete!"); }, 60)) << "the home did not reload";
    // The level is still 12 after the reload, so the copy was stored and not just held by the old
    // scene.
    EXPECT_EQ(GameMaster::UserLevel(), 12);
}

}  // namespace
}  // namespace sf::test
