// The friends page (messages, friends, find and requests panels), the social page
// and the invitation notice drawn offscreen under xvfb-run with software OpenGL,
// in English and in Japanese, over a cloud answered in process with a few players.
// The pictures are kept in the build folder (screenshots/friends_*.png, social_*.png).
#include <gtest/gtest.h>

#include <tuple>

#include "HomeOffscreenScene.h"
#include "OffscreenSuiteRun.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "cloud/CloudClient.h"
#include "home/HomeFriendUI.h"
#include "home/PanelNotificationHome.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextInput.h"

namespace sf::test {
namespace {

// Opens the friends and social pages of the home over a cloud that answers from fixed JSON in the
// same process, then checks row counts, captions and the number of colours in each shot. A click
// makes the page ask the cloud client or the picture client; AnswerCloud replies, and the work
// that follows is posted to the engine and runs while Settle steps frames. A check made before
// Settle would therefore see unfinished rows. Each language gets a new engine while the two
// clients stay, and GameMaster and Services are global, so the order of the tear-down matters.
constexpr std::int64_t kNow = 63900100800;

// A small PNG: a yellow face on a teal ground.
std::string AvatarBytes() {
    // The picture is encoded on the first call and the same bytes are returned on later ones.
    static const std::string bytes = [] {
        RgbaImage image{48, 48, std::vector<std::uint8_t>(48 * 48 * 4)};
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                // A disc of radius 18 round (24, 24): (24, 7) is 17 away and belongs to the face,
                // while (24, 6) is exactly 18 away and is ground.
                const bool isFace = (x - 24) * (x - 24) + (y - 24) * (y - 24) < 18 * 18;
                std::uint8_t* p = &image.pixels[(y * 48 + x) * 4];
                p[0] = isFace ? 250 : 20;
                p[1] = isFace ? 210 : 150;
                p[2] = isFace ? 40 : 140;
                p[3] = 255;
            }
        }
        // The writer works on a path, so the bytes go through a file; they are read back into the
        // string before the folder object goes out of scope.
        TemporaryFolder folder{"squadfall-avatar"};
        EXPECT_TRUE(WritePngFile(folder.Path() / "a.png", image));
        return ReadWholeFile(folder.Path() / "a.png");
    }();
    return bytes;
}

// The players and lists the cloud answers with; anything else reads as absent.
HttpServerResponse AnswerCloud(const HttpServerRequest& request) {
    // The avatars differ in kind: Bob has an https picture that decodes, Cid the same picture over
    // plain http, Dana an https address that answers with a broken picture, and Eve and Ranger
    // have none.
    static const nlohmann::ordered_json users = nlohmann::ordered_json::parse(R"({
        "100012": {"name": "Ranger", "level": 7},
        "100113": {"name": "Bob", "level": 12, "policer_in_use": 3104, "avatar": "https://pictures.test/bob.png"},
        "100214": {"name": "Cid \"Ace\"", "level": 3, "gangter_in_use": 3206, "policer_in_use": 0,
                   "avatar": "http://pictures.test/bob.png"},
        "100315": {"name": "Dana", "level": 41, "avatar": "https://pictures.test/broken.png"},
        "100416": {"name": "Eve", "level": 1}
    })");
    const std::string& path = request.path;
    if (request.host == "pictures.test") {
        if (path == "/bob.png") return {200, {}, AvatarBytes()};
        // The PNG signature followed by plain text: it begins like a PNG but holds no image to
        // decode.
        return {200, {}, std::string("\x89PNG\r\n\x1a\n not really", 20)};
    }
    // A path that matches nothing below is answered with status 200 and the text null, so a
    // missing record is an empty answer and not a failed request.
    nlohmann::ordered_json body = nullptr;
    const auto ends = [&](std::string_view suffix) { return path.ends_with(suffix); };
    if (path.starts_with("/users/") && ends(".json")) {
        // The prefix is 7 characters long and ".json" 5, together 12: "/users/100113.json" has 18,
        // which leaves the 6 of "100113".
        const std::string id = path.substr(7, path.size() - 12);
        // The table is const, and indexing a const object with a key it lacks is not allowed,
        // hence the check first.
        if (users.contains(id)) body = users[id];
    } else if (path == "/users.json") {
        body = users;
    } else if (path == "/friends/100012.json") {
        body = nlohmann::ordered_json::parse(R"({"100113": true, "100214": true})");
    } else if (path == "/friend_requests/100012.json") {
        body = nlohmann::ordered_json::parse(R"({"100315": true})");
    } else if (path == "/messages/100012.json") {
        body = nlohmann::ordered_json::object();
        // Listed first although -Na2 has the later time; the messages test relies on this order of
        // the three keys.
        body["-Na1"] = {{"friend_id", 100214}, {"type", 2}, {"time", kNow - 3600}, {"status", 0}, {"msg", ""},
                        {"room", "651234"}, {"map", "Map_16"}, {"mode", 3}};
        body["-Na2"] = {{"friend_id", 100113}, {"type", 1}, {"time", kNow - 120}, {"status", 0}, {"msg", ""},
                        {"room", ""}, {"map", ""}, {"mode", 0}};
        // A time past any calendar: shown without a stamp.
        body["-Na3"] = {{"friend_id", 100315}, {"type", 1}, {"time", -86400}, {"status", 0}, {"msg", ""},
                        {"room", ""}, {"map", ""}, {"mode", 0}};
    }
    return {200, {}, body.dump()};
}

class FriendsOffscreen : public HomeOffscreenScene {
protected:
    FriendsOffscreen() : HomeOffscreenScene("device-friends-display") {}
    void SetUp() override {
        HomeOffscreenScene::SetUp();
        // After a skip the base has made no hub, so the player's id must not be set.
        if (IsSkipped()) return;
        // Has to be the id in the list paths of AnswerCloud, such as /friends/100012.json; another
        // id would read as a player with no friends, requests or messages.
        GameMaster::SetUserId("100012");
        // The engine is looked up when work arrives, not captured now, because StartHome replaces
        // it for each language. With no engine the work is dropped.
        http = std::make_unique<InProcessHttpClient>(AnswerCloud, [this](std::function<void()> work) {
            if (engine) engine->PostToMainThread(std::move(work));
        });
        client = std::make_unique<CloudClient>(
            *http, CloudClientSettings{"http://cloud.test/", "http://cloud.test/getCurrTime", "device-friends-display",
                                       [] { return kNow; }, 3, [] { return kNow; }},
            [this](std::function<void()> work) {
                if (engine) engine->PostToMainThread(std::move(work));
            },
            nullptr);
        // Services gets plain pointers; the fixture keeps the ownership.
        Services::Set<CloudClient>(client.get());
        Services::Set<HttpClient>(http.get());
    }
    // The engine goes first, while the services its objects may use still exist. The registrations
    // are cleared before the clients are freed, and the cloud client goes before the HTTP client
    // it refers to. The base then resets the loader and engine again, which does nothing on empty
    // pointers.
    void TearDown() override {
        loader.reset();
        engine.reset();
        Services::Clear();
        client.reset();
        http.reset();
        HomeOffscreenScene::TearDown();
    }
    // Ten frames, 0.2 seconds of game time, leave room for answers that lead to further requests,
    // such as a list followed by its players.
    void Settle() {
        for (int frame = 0; frame < 10; ++frame) engine->StepFrame(0.02f);
    }
    // Counts the active entries only, so rows that exist but are hidden do not add to the number.
    std::size_t Rows(HomeFriendUI::Panel panel) const {
        std::size_t shown = 0;
        for (const FriendEntry* entry : HomeFriendUI::staticScript->Entries(panel))
            shown += entry->gameObject().activeSelf() ? 1 : 0;
        return shown;
    }

    std::unique_ptr<InProcessHttpClient> http;
    std::unique_ptr<CloudClient> client;
};

TEST_F(FriendsOffscreen, TheMessagesPanelShowsEachInvitationWithItsStamp) {
    for (const auto& [language, name] : {std::tuple{1, "friends_messages_english"}, std::tuple{3, "friends_messages_japan"}}) {
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
        Settle();
        ASSERT_EQ(Rows(HomeFriendUI::Panel::Messages), 3u);
        const auto rows = HomeFriendUI::staticScript->Entries(HomeFriendUI::Panel::Messages);
        // The order goes by the list and not by the time field: the rows are -Na3, -Na2, -Na1,
        // although -Na3 has the smallest time. Row 0 is thus Dana, row 1 Bob and row 2 Cid.
        EXPECT_EQ(rows[2]->message().msgId, "-Na1") << "the newest first";
        // Only Bob's https avatar that decodes is shown; the others keep their character icons.
        const auto sprite = [&](std::size_t row) {
            return rows[row]->gameObject().transform().Find("imgFriendAvatar")->gameObject().GetComponent<Image>()->sprite;
        };
        EXPECT_TRUE(sprite(1).starts_with("Avatars/")) << sprite(1);
        EXPECT_TRUE(sprite(0).starts_with("Char_Icons/")) << sprite(0);
        EXPECT_TRUE(sprite(2).starts_with("Char_Icons/")) << sprite(2);
        EXPECT_EQ(Text("btnClearAllMessage"), Localize::translate("CLEAR_ALL"));
        // The box is given in image pixels, left and top before right and bottom. A flat
        // background would count as a single colour.
        const RgbaImage image = Shoot(name);
        EXPECT_GT(Colours(image, 20, 150, 300, 560), 10u) << "no panel tabs";
        EXPECT_GT(Colours(image, 340, 200, 1240, 400), 30u) << "no message rows";
    }
}

TEST_F(FriendsOffscreen, TheFriendFindAndRequestPanelsShowTheirRows) {
    for (const auto& [language, suffix] : {std::tuple{1, "english"}, std::tuple{3, "japan"}}) {
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
        Settle();
        ASSERT_TRUE(ClickButton(*engine, "btnTabFriend"));
        Settle();
        EXPECT_EQ(Rows(HomeFriendUI::Panel::Friends), 2u);
        RgbaImage image = Shoot(std::string("friends_list_") + suffix);
        EXPECT_GT(Colours(image, 340, 150, 1240, 330), 30u) << "no friend rows";
        ASSERT_TRUE(ClickButton(*engine, "btnTabFind"));
        Settle();
        // Five users less the player, Bob and Cid leave Dana and Eve; Dana's open request does not
        // take her off the list.
        EXPECT_EQ(Rows(HomeFriendUI::Panel::Find), 2u) << "friends and the player are left out";
        image = Shoot(std::string("friends_find_") + suffix);
        EXPECT_GT(Colours(image, 340, 200, 1240, 400), 30u) << "no find rows";
        ASSERT_TRUE(ClickButton(*engine, "btnTabRequest"));
        Settle();
        EXPECT_EQ(Rows(HomeFriendUI::Panel::Requests), 1u);
        Shoot(std::string("friends_requests_") + suffix);
    }
}

TEST_F(FriendsOffscreen, TheSocialPageAndTheInvitationNotice) {
    for (const auto& [language, suffix] : {std::tuple{1, "english"}, std::tuple{3, "japan"}}) {
        StartHome(language);
        ASSERT_TRUE(ClickButton(*engine, "btnSNS"));
        Settle();
        EXPECT_EQ(Text("btnRateApp5Star"), Localize::translate("RATE_GAME"));
        Shoot(std::string("social_") + suffix);
        ASSERT_TRUE(ClickButton(*engine, "btnCloseSNS"));
        auto* notice = engine->Find("panelPushNotification", true)->GetComponent<PanelNotificationHome>();
        // Only the sender's id is passed, so the name Bob in the text below has to come from the
        // cloud while the frames settle.
        notice->FillData("100113", 2, 1, "Map_08", "team-1", kNow - 30);
        Settle();
        EXPECT_EQ(Text("txtMsg"), FormatOne(Localize::translate("PUSH_MESSAGE_BODY_TYPE_1"), "Bob"));
        Shoot(std::string("notice_") + suffix);
    }
}

}  // namespace

// Runs the drawing tests above in a copy of this binary under xvfb-run.
TEST(FriendsDisplay, DrawsTheFriendsAndSocialPagesUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    const OffscreenSuiteRun run = RunOffscreenSuiteUnderXvfb(
        {.filter = "FriendsOffscreen.*", .displaySpread = 13, .displayOffset = 11});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    // Three is the number of tests in the fixture and has to change with it.
    EXPECT_NE(report.find("[  PASSED  ] 3 tests"), std::string::npos) << report;
}

}  // namespace sf::test
