// The friend room's panels drawn as the client draws them: the team pick with its
// team-full message, the creator's waiting panel with both teams and the start
// button, a won result, and the invite list of a joined room, on a 16:9 screen. Runs in a copy of this binary under
// xvfb-run; SQUADFALL_FRIEND_ROOM_SCREENSHOTS names a folder to keep the pictures in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "CanvasPicture.h"
#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "app/application/GameComponentTypes.h"
#include "client/PngFile.h"
#include "client/UiRenderer.h"
#include "match/FriendRoomPanel.h"
#include "match/ListFriendToInvite.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace sf::test {
namespace {

// Puts one friend room panel through its states and judges each picture by the colours at the
// edges of named widgets. SetUp builds the loader, the panel and the renderer in that order, and
// the tests then switch widgets on by name, fill their labels, draw and sample. Within a test the
// panel is the same object throughout, so whatever one picture showed stays visible until it is
// hidden again. These tests need a display, so the plain test at the end starts them in a child
// process and reads its exit status and report.
class FriendRoomOffscreen : public Offscreen {
protected:
    void SetUp() override {
        Offscreen::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it has
        // to be asked about here before anything is built on top of it.
        if (IsSkipped() || HasFatalFailure()) return;
        loader.emplace(engine, registry);
        panel = engine.Instantiate(FriendRoomPanel::kPanelTemplate, {}, Quaternion::Identity());
        ASSERT_NE(panel, nullptr);
        // Otherwise the canvas would take the device's screen size instead of the size given to
        // the drawing call.
        panel->GetComponent<Canvas>()->followsDeviceScreen = false;
        ui = UiRenderer::Create();
        ASSERT_NE(ui, nullptr);
    }

    // The second argument of Find also reaches inactive objects, which is what lets a hidden panel
    // be switched on. The name must exist, because the result is used at once.
    void Show(const std::string& name, bool isShown = true) { engine.Find(name, true)->SetActive(isShown); }
    void Text(const std::string& name, const std::string& text) {
        engine.Find(name, true)->GetComponent<Label>()->SetText(text);
    }

    RgbaImage Draw(const std::string& picture) {
        return DrawCanvasPicture(*ui, engine, {1334, 750}, kMenuBackdrop, "SQUADFALL_FRIEND_ROOM_SCREENSHOTS",
                                 picture + ".png");
    }

    // The colour of a widget a little inside its left edge, clear of its caption;
    // canvas y is up, image rows top first.
    Color EdgeOf(const RgbaImage& image, const std::string& name) {
        // The rectangle is in canvas units and the image in pixels, so the point is multiplied by
        // the canvas scale before it becomes a column and a row.
        const UiRect area = engine.Find(name, true)->GetComponent<RectTransform>()->rect();
        const Vector2 point{area.min.x + 4, area.center().y};
        const float scale = panel->GetComponent<Canvas>()->scaleFactor();
        const int x = static_cast<int>(point.x * scale);
        // Canvas height 0 lands on the last row: in a 750-row image at scale 1, y = 100 gives row
        // 749 - 100 = 649.
        const int y = image.height - 1 - static_cast<int>(point.y * scale);
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
        // Bytes become shares of 1, the range the expectations use; alpha is set to 1 and not read
        // from the image.
        return {image.pixels[at] / 255.0f, image.pixels[at + 1] / 255.0f, image.pixels[at + 2] / 255.0f, 1};
    }

    Engine engine;
    ComponentRegistry registry = [] {
        ComponentRegistry types;
        RegisterPlatformComponentTypes(types);
        return types;
    }();
    // Empty until SetUp has got past its skip check. Declared after the engine and the registry,
    // it is destroyed before both.
    std::optional<ObjectFileLoader> loader;
    GameObject* panel = nullptr;
    std::unique_ptr<UiRenderer> ui;
};

TEST_F(FriendRoomOffscreen, TheTeamPickTheWaitingPanelAndTheResult) {
    Show("PanelSelectTeam");
    Show("txtErrorSelectTeam");
    Text("txtErrorSelectTeam", "This team is full. Choose the other team.");
    Show("txtRooomIdInGame");
    Show("lblRooomIdInGame");
    Text("txtRooomIdInGame", "482913");
    const RgbaImage pick = Draw("friend_room_pick");
    // Channels are compared with each other and not with exact values: a lead of 0.2 is 51 of 255
    // levels, which leaves room for shading in the button pictures.
    const Color team1 = EdgeOf(pick, "btnSelectTeam1"), team2 = EdgeOf(pick, "btnSelectTeam2");
    EXPECT_GT(team1.b, team1.r + 0.2f) << "team 1 is blue";
    EXPECT_GT(team2.r, team2.b + 0.2f) << "team 2 is red";

    // The pick panel has to go first, or it would still be drawn in the waiting picture.
    Show("PanelSelectTeam", false);
    Show("PanelWaitToStatBattle");
    Show("btnStartFriendDrovik");
    Show("UITeam1AtFriendDrovik");
    Text("txtRooomIdOnWait", "482913");
    const char* local[] = {"Ann", "Cleo"};
    const char* other[] = {"Bob", "Dan", "Eve"};
    for (int i = 0; i < 2; ++i) Text("txtMemberTeamA" + std::to_string(i + 1), local[i]);
    for (int i = 0; i < 3; ++i) Text("txtMemberTeamB" + std::to_string(i + 1), other[i]);
    const RgbaImage wait = Draw("friend_room_waiting");
    const Color start = EdgeOf(wait, "btnStartFriendDrovik");
    EXPECT_GT(start.g, start.r + 0.1f) << "the start button is green";
    const Color badge = EdgeOf(wait, "UITeam1AtFriendDrovik");
    EXPECT_GT(badge.b, badge.r + 0.2f) << "the local team's badge";

    Show("PanelWaitToStatBattle", false);
    Show("PanelFriendDrovikGameFinish");
    Show("TitleAWinL");
    Show("TitleAWinR");
    const std::pair<const char*, int> rowsA[] = {{"Ann", 7}, {"Cleo", 6}};
    const std::pair<const char*, int> rowsB[] = {{"Bob", 5}, {"Dan", 4}, {"Eve", 3}};
    for (int i = 0; i < 2; ++i) {
        Text("txtPlayerNameTeamA" + std::to_string(i + 1), rowsA[i].first);
        Text("txtPlayerScoreTeamA" + std::to_string(i + 1), std::to_string(rowsA[i].second));
    }
    for (int i = 0; i < 3; ++i) {
        Text("txtPlayerNameTeamB" + std::to_string(i + 1), rowsB[i].first);
        Text("txtPlayerScoreTeamB" + std::to_string(i + 1), std::to_string(rowsB[i].second));
    }
    // The sums are typed in, not computed, and agree with the rows above: 7 + 6 = 13 and 5 + 4 + 3
    // = 12.
    Text("txtTeamSumA", "13");
    Text("txtTeamSumB", "12");
    const RgbaImage result = Draw("friend_room_result");
    const Color win = EdgeOf(result, "TitleAWinR");
    EXPECT_GT(win.g, win.r + 0.2f) << "the win title is green";
    // Nothing in this test switches the lose title on. Its rectangle can still be looked up, and
    // the pixel there must stay under 0.7 red, about 178 of 255.
    EXPECT_LT(EdgeOf(result, "TitleALoseR").r, 0.7f) << "the lose title stays hidden";
}

TEST_F(FriendRoomOffscreen, TheInviteListOfAJoinedRoom) {
    // The home's panel file, with the game's component types (its captions' Localize).
    Engine home;
    // A second engine keeps the fixture's friend room out of this picture; from the fixture only
    // the offscreen context and the renderer are used.
    const ComponentRegistry gameTypes = GameComponentTypes();
    const ObjectFileLoader files(home, gameTypes);
    GameObject* invite = home.Instantiate(ListFriendToInvite::kPanelTemplate, {}, Quaternion::Identity());
    ASSERT_NE(invite, nullptr);
    invite->GetComponent<Canvas>()->followsDeviceScreen = false;
    home.Find("ListFriendInviteUI", true)->SetActive(true);
    home.Find("loading360", true)->SetActive(false);
    home.Find("NoFriend", true)->SetActive(true);
    home.Find("NoFriend", true)->GetComponent<Label>()->SetText("No friends to invite yet");
    const RgbaImage image = DrawCanvasPicture(*ui, home, {1334, 750}, kMenuBackdrop,
                                              "SQUADFALL_FRIEND_ROOM_SCREENSHOTS", "friend_room_invite.png");
    // The same sampling as EdgeOf, written out because EdgeOf searches the fixture's engine and
    // takes the scale of the fixture's panel.
    const UiRect area = home.Find("btnPlayGame", true)->GetComponent<RectTransform>()->rect();
    const float scale = invite->GetComponent<Canvas>()->scaleFactor();
    const int x = static_cast<int>((area.min.x + 4) * scale);
    const int y = image.height - 1 - static_cast<int>(area.center().y * scale);
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    // The bytes are widened to int before the addition, so a red of 250 asks for more than 270 and
    // does not wrap round.
    EXPECT_GT(image.pixels[at + 1], image.pixels[at] + 20) << "the play button is green";
}

}  // namespace

// Runs the drawing above in a copy of this binary under xvfb-run.
TEST(FriendRoomDisplay, DrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    // The filter names the fixture's suite only, so the child does not run this test again and
    // start children of its own.
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "FriendRoomOffscreen.*",
                                    .displaySpread = 13,
                                    .environment = PassedOn("SQUADFALL_FRIEND_ROOM_SCREENSHOTS")});
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    // A child whose tests were all skipped also exits with 0, so the number passed is checked too.
    // It has to follow the number of tests in the fixture.
    EXPECT_NE(report.find("[  PASSED  ] 2 tests"), std::string::npos) << report;
}

}  // namespace sf::test
