// The friend room on the in-process hub and a manual clock: the team columns and
// the result rule as tables, then whole rooms of devices: a full team refuses the
// pick, only the creator starts, every device shows the same result, a late joiner
// enters the running match, and a new master client takes over the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "DailyMissionProgressFixture.h"
#include "MatchDevices.h"
#include "combat/FPSPlayerController.h"
#include "match/FriendRoomResult.h"
#include "match/FriendRoomTeam.h"
#include "match/MatchHud.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

using Slots = std::array<std::string, FriendRoomTeam::kSlots>;

// The rows run in order on one team, so each expected column is the outcome of all rows before it,
// and a row put in the middle changes those below. Adding appends at the end, removing closes the
// gap. A sixth member is kept without a slot: after 7 joins, the slots still end with p6, and
// removing 3 brings p7 into the last one.
TEST(FriendRoomTest, TeamColumnsFillFreeSlotsAndCloseGaps) {
    struct Step {
        bool isAdd;
        std::int32_t id;
        Slots slots;
    };
    const std::vector<Step> steps = {
        {true, 1, {"p1", "", "", "", ""}},
        {true, 2, {"p1", "p2", "", "", ""}},
        {true, 3, {"p1", "p2", "p3", "", ""}},
        {false, 9, {"p1", "p2", "p3", "", ""}},  // not in the team: nothing moves
        {false, 1, {"p2", "p3", "", "", ""}},
        {true, 4, {"p2", "p3", "p4", "", ""}},
        {true, 5, {"p2", "p3", "p4", "p5", ""}},
        {true, 6, {"p2", "p3", "p4", "p5", "p6"}},
        {true, 7, {"p2", "p3", "p4", "p5", "p6"}},   // kept, no slot
        {false, 3, {"p2", "p4", "p5", "p6", "p7"}},  // the sixth moves up into view
        {false, 7, {"p2", "p4", "p5", "p6", ""}},
    };
    FriendRoomTeam team;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // The answer of Remove is checked too: true for 1, 3 and 7, who were members, and false
        // for 9, who never joined.
        if (step.isAdd)
            team.Add(step.id, "p" + std::to_string(step.id));
        else
            EXPECT_EQ(team.Remove(step.id), team.Contains(step.id) || step.id != 9) << "step " << i;
        EXPECT_EQ(team.listMember(), step.slots) << "step " << i;
    }
    // Members 2, 4, 5 and 6 remain. This list holds members, not slots, so the empty fifth slot
    // does not count.
    EXPECT_EQ(team.listPlayerInfo().size(), 4u);
}

// The team number and the colour are two separate room properties, so a table can set one without
// the other. The result table leaves the colour unset, the full-team table sets both for players
// who have picked.
struct Seat {
    std::int32_t team;  // "t"; 0: none
    std::int32_t kills;
    RoomTeam colour = RoomTeam::None;
    bool isInactive = false;
};

// Builds a room from seats, numbering actors from 1 in seat order: with localActor 1 the first
// seat is the local player. A seat with team 0 or colour None gets no such property at all instead
// of a zero, like a player who has not picked yet. So {0, 9} as second seat becomes player "P2"
// with "k" 9 and no "t".
RoomInfo RoomOf(const std::vector<Seat>& seats, std::int32_t localActor) {
    RoomInfo room;
    room.localActorNumber = localActor;
    std::int32_t actor = 0;
    for (const Seat& seat : seats) {
        RoomPlayer& player = room.players[++actor];
        player.actorNumber = actor;
        player.isLocal = actor == localActor;
        player.isInactive = seat.isInactive;
        player.properties["n"] = Value("P" + std::to_string(actor));
        player.properties["k"] = Value(seat.kills);
        if (seat.team != 0) player.properties["t"] = Value(seat.team);
        if (seat.colour != RoomTeam::None)
            player.properties[kTeamPropertyKey] = Value(static_cast<int>(seat.colour));
    }
    return room;
}

// Results are seen from the local player's side, whatever the team's number. In "more kills win"
// the local player is on team 2, so local is 3 + 0 = 3 from two rows and other is 1 from one row.
// A player without a team or one who dropped adds neither kills nor a row, while a negative count
// adds 0 and still keeps its row.
TEST(FriendRoomTest, ResultSumsEachTeamsKillsFromTheRoom) {
    struct Case {
        const char* what;
        std::vector<Seat> seats;  // the local player is the first
        std::int64_t local, other;
        FriendRoomOutcome outcome;
        std::size_t localRows, otherRows;
    };
    const Case cases[] = {
        {"7 and 5 against 6 and 6 is a draw",
         {{1, 7}, {1, 5}, {2, 6}, {2, 6}},
         12,
         12,
         FriendRoomOutcome::Draw,
         2,
         2},
        {"more kills win", {{2, 3}, {1, 1}, {2, 0}}, 3, 1, FriendRoomOutcome::Win, 2, 1},
        {"fewer kills lose", {{1, 0}, {2, 4}}, 0, 4, FriendRoomOutcome::Lose, 1, 1},
        {"no team picked: not counted", {{1, 2}, {0, 9}, {2, 1}}, 2, 1, FriendRoomOutcome::Win, 1, 1},
        {"a dropped player is not counted",
         {{1, 2}, {2, 1}, {2, 5, RoomTeam::None, true}},
         2,
         1,
         FriendRoomOutcome::Win,
         1,
         1},
        {"a negative count is none", {{1, 0}, {2, -50}}, 0, 0, FriendRoomOutcome::Draw, 1, 1},
    };
    for (const Case& c : cases) {
        const FriendRoomResult result = FriendRoomResult::Compute(RoomOf(c.seats, 1), c.seats[0].team);
        EXPECT_EQ(result.localSum, c.local) << c.what;
        EXPECT_EQ(result.otherSum, c.other) << c.what;
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.localRows.size(), c.localRows) << c.what;
        EXPECT_EQ(result.otherRows.size(), c.otherRows) << c.what;
    }
    // A player of the other team sits between the two team mates, so the second local row must be
    // actor 3 with 5 kills, not actor 2 with 6.
    const FriendRoomResult rows = FriendRoomResult::Compute(RoomOf({{1, 7}, {2, 6}, {1, 5}}, 1), 1);
    ASSERT_EQ(rows.localRows.size(), 2u);
    EXPECT_EQ(rows.localRows[0].name, "P1") << "rows in the room's player order";
    EXPECT_EQ(rows.localRows[1].kills, 5);
}

// Five others of a colour make a team full, and the local player is left out of the count. Five
// blue players with the local one among them are therefore four others, and the team is not full
// for that player.
TEST(FriendRoomTest, ATeamIsFullWithFiveOtherPlayersOfItsColour) {
    const RoomTeam blue = RoomTeam::Blue, red = RoomTeam::Red;
    struct Case {
        const char* what;
        std::vector<Seat> seats;  // the local player is the first
        bool isBlueFull, isRedFull;
    };
    const Case cases[] = {
        {"five blue others",
         {{0, 0}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}},
         true,
         false},
        {"four blue others",
         {{0, 0}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {2, 0, red}},
         false,
         false},
        {"the local player is not counted",
         {{1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}},
         false,
         false},
        {"a dropped player is not counted",
         {{0, 0}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue}, {1, 0, blue, true}},
         false,
         false},
        {"five red others",
         {{0, 0}, {2, 0, red}, {2, 0, red}, {2, 0, red}, {2, 0, red}, {2, 0, red}},
         false,
         true},
    };
    for (const Case& c : cases) {
        // The same room is asked about both teams, so a full blue team must not make red look
        // full.
        const RoomInfo room = RoomOf(c.seats, 1);
        EXPECT_EQ(FriendRoomResult::IsTeamFull(room, 1), c.isBlueFull) << c.what;
        EXPECT_EQ(FriendRoomResult::IsTeamFull(room, 2), c.isRedFull) << c.what;
    }
}

// A friend room of devices: the first creates it (the creating device, player 1).
struct FriendRoom {
    // With a map id the devices load it and the HUD from data/.
    explicit FriendRoom(std::string dataMap = {}) : match{kBattleModeFriendRoom, std::move(dataMap)} {}
    MatchDevices match;

    // Joins, loads and marks the first device as the creator with mode 1, later ones with mode 2.
    // The count is read after the join, so it is already 1 for the first. Activate has to come
    // before the GameMaster call, because those static calls act on the hub of the active device.
    MatchDevice& Join() {
        MatchDevice& device = match.JoinAndLoad();
        device.Activate();
        GameMaster::SetFriendDrovikMode(match.devices.size() == 1 ? 1 : 2);
        return device;
    }
    // Gives back the controller's answer: false means that the pick was refused.
    bool Pick(MatchDevice& device, std::int32_t team) {
        device.Activate();
        return device.controller->JoinTeam(team);
    }
    // Presses start on the given device and runs 0.2 s so that the others can receive the call. It
    // takes joiners too, whose press must start nothing.
    void Start(MatchDevice& creator) {
        creator.Activate();
        creator.controller->OnClickStartFriendDrovik();
        match.Run(0.2f);
    }
    // The creator on team 1 and a joiner on team 2, then the creator starts the match.
    bool PickApartAndStart(MatchDevice& creator, MatchDevice& joiner) {
        if (!Pick(creator, 1) || !Pick(joiner, 2)) return false;
        // Lets both picks reach the other device before the start is pressed.
        match.Run(0.2f);
        Start(creator);
        return true;
    }
    // Sorted, so a comparison tells who is in a team but not in which slot. A check of the order
    // has to read listPlayerInfo directly.
    static std::vector<std::string> Names(const FriendRoomTeam& team) {
        std::vector<std::string> names;
        for (const auto& [id, name] : team.listPlayerInfo()) names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(FriendRoomTest, AFullTeamRefusesThePickAndTheOtherTeamTakesIt) {
    FriendRoom room;
    MatchDevice& a = room.Join();
    ASSERT_TRUE(room.Pick(a, 1));
    // Four blue players together with the creator make the five others that fill team 1 for the
    // next device.
    for (int i = 0; i < 4; ++i) room.match.JoinExtraSpy().room.SetTeam(RoomTeam::Blue);
    MatchDevice& b = room.Join();
    room.match.Run(0.1f);
    EXPECT_FALSE(room.Pick(b, 1));
    MatchUi& ui = b.controller->Ui();
    EXPECT_TRUE(ui.IsActive("txtErrorSelectTeam"));
    EXPECT_TRUE(ui.IsActive("PanelSelectTeam")) << "nothing else changes";
    EXPECT_EQ(b.controller->teamId, 0);
    // A refused pick leaves the device where it was: without a team and with the room's deliveries
    // still held back.
    EXPECT_TRUE(b.room.IsDeliveryPaused());
    EXPECT_TRUE(room.Pick(b, 2));
    EXPECT_FALSE(ui.IsActive("txtErrorSelectTeam"));
    EXPECT_FALSE(ui.IsActive("PanelSelectTeam"));
    EXPECT_TRUE(ui.IsActive("PanelWaitToStatBattle"));
    EXPECT_TRUE(ui.IsActive("UITeam2AtFriendDrovik"));
    EXPECT_FALSE(ui.IsActive("UITeam1AtFriendDrovik"));
    EXPECT_EQ(b.controller->teamId, 2);
}

// Follows a whole match of three devices: picks, a start by the wrong player, the start by the
// creator, kills, the result, and a kill that arrives late. Missions are opened on each device
// first, so that the progress raised at the end can be read per device.
TEST(FriendRoomTest, TheCreatorStartsAndEveryDeviceShowsTheSameResult) {
    FriendRoom room;
    MatchDevice& a = room.Join();
    MatchDevice& b = room.Join();
    MatchDevice& c = room.Join();
    for (MatchDevice* device : {&a, &b, &c}) {
        device->Activate();
        OpenEveryMission();
    }
    room.match.Run(0.1f);
    for (MatchDevice* device : {&a, &b, &c})
        EXPECT_TRUE(device->controller->Ui().IsActive("PanelSelectTeam"));
    ASSERT_TRUE(room.Pick(a, 1));
    ASSERT_TRUE(room.Pick(b, 2));
    ASSERT_TRUE(room.Pick(c, 1));
    room.match.Run(1.6f);
    using Names = std::vector<std::string>;
    // Column A is the viewer's own team and column B the other one, not team 1 and team 2. Player2
    // is on team 2 and so stands in column A on its own device and in column B on the creator's.
    EXPECT_EQ(FriendRoom::Names(a.controller->listTeamA), (Names{"Player1", "Player3"}));
    EXPECT_EQ(FriendRoom::Names(a.controller->listTeamB), (Names{"Player2"}));
    EXPECT_EQ(FriendRoom::Names(b.controller->listTeamA), (Names{"Player2"}));
    EXPECT_EQ(FriendRoom::Names(b.controller->listTeamB), (Names{"Player1", "Player3"}));
    EXPECT_EQ(b.controller->Ui().Text("txtMemberTeamA1"), "Player2");
    EXPECT_EQ(a.room.CurrentRoom()->name, c.controller->Ui().Text("txtRooomIdOnWait"));
    EXPECT_TRUE(a.controller->Ui().IsActive("btnStartFriendDrovik")) << "the creator sees the start button";
    for (MatchDevice* device : {&b, &c}) {
        EXPECT_FALSE(device->controller->Ui().IsActive("btnStartFriendDrovik")) << device->name;
        EXPECT_TRUE(device->controller->Ui().IsActive("PanelWaitToStatBattle")) << device->name;
    }

    room.Start(b);  // a joiner's press starts nothing
    // Two more seconds pass before the check, so a start that came through late would show as
    // well.
    room.match.Run(2.0f);
    for (MatchDevice* device : {&a, &b, &c})
        EXPECT_EQ(device->controller->LocalPlayer(), nullptr) << device->name;
    room.Start(a);
    for (MatchDevice* device : {&a, &b, &c}) {
        EXPECT_NE(device->controller->LocalPlayer(), nullptr) << device->name;
        EXPECT_FALSE(device->controller->Ui().IsActive("PanelWaitToStatBattle")) << device->name;
    }

    // Team 1 (a, c) 7 + 6 against team 2 (b) 12.
    const std::pair<MatchDevice*, int> kills[] = {{&a, 7}, {&b, 12}, {&c, 6}};
    for (const auto& [device, count] : kills) {
        device->Activate();
        // Kills are written straight into the room property that the result adds up, so nobody has
        // to be shot. Activate comes first in this loop as in the others.
        device->room.SetLocalPlayerProperties({{"k", Value(count)}});
    }
    room.match.Run(216.0f, 0.1f);
    for (MatchDevice* device : {&a, &b, &c}) {
        device->Activate();
        GameController& controller = *device->controller;
        ASSERT_TRUE(controller.isFriendResultShown) << device->name;
        EXPECT_TRUE(controller.Ui().IsActive("PanelFriendDrovikGameFinish")) << device->name;
        EXPECT_FALSE(controller.Ui().IsActive("UIMain")) << device->name;
        EXPECT_FALSE(controller.isPlayerActive) << device->name;
        EXPECT_TRUE(device->room.IsInRoom()) << "the device stays in the room";
        // Each device expects the sums from its own side: 13 to 12 on team 1, 12 to 13 on team 2.
        const bool isTeam1 = controller.teamId == 1;
        EXPECT_EQ(controller.friendResult.localSum, isTeam1 ? 13 : 12) << device->name;
        EXPECT_EQ(controller.friendResult.otherSum, isTeam1 ? 12 : 13) << device->name;
        EXPECT_EQ(controller.Ui().IsActive("TitleAWinL"), isTeam1) << device->name;
        EXPECT_EQ(controller.Ui().IsActive("TitleALoseR"), !isTeam1) << device->name;
        EXPECT_FALSE(controller.Ui().IsActive("TitleASpawL")) << device->name;
        EXPECT_EQ(GameMaster::FriendDrovikWinCount(), isTeam1 ? 1 : 0) << device->name;
        EXPECT_EQ(RaisedMissions(), (std::map<std::int32_t, std::int64_t>{{2, 1}, {3, 1}, {17, 1}}))
            << device->name << ": a friend room win counts as a match, not as a won battle";
    }
    EXPECT_EQ(a.controller->Ui().Text("txtPlayerScoreTeamB1"), "12");
    EXPECT_EQ(b.controller->Ui().Text("txtPlayerNameTeamB2"), "Player3");

    // A kill that reaches the room after the result call moves every device's result alike.
    b.Activate();
    // Player2 goes from 12 to 14, which beats the 13 of team 1. The outcome turns around, so
    // devices that kept the first result would still show a win.
    b.room.SetLocalPlayerProperties({{"k", Value(14)}});
    room.match.Run(0.2f);
    for (MatchDevice* device : {&a, &c}) {
        EXPECT_EQ(device->controller->friendResult.otherSum, 14) << device->name;
        EXPECT_TRUE(device->controller->Ui().IsActive("TitleALoseL")) << device->name;
    }
    EXPECT_EQ(b.controller->friendResult.localSum, 14);
}

TEST(FriendRoomTest, TheRestoreHpButtonStartsTheMatchCoolingDown) {
    // The map id makes the HUD come from data, which the restore button below needs.
    FriendRoom room{"Map_04"};
    // Both carry the first-aid kit before their HUD starts.
    const auto join = [&room](std::int32_t mode) -> MatchDevice& {
        // Joins through the match and not through room.Join, because that would load the scene
        // before the item is in the hub. The mode is therefore passed by hand: 1 for the creator,
        // 2 for the joiner.
        MatchDevice& device = room.match.Join();
        device.Activate();
        GameMaster::LoadItemInfo();
        GameMaster::AddItemToListUserItem(2201, 1);
        GameMaster::SetItemIdRestoreInUser(2201);
        GameMaster::SetFriendDrovikMode(mode);
        device.LoadMatchScene();
        room.match.Step();
        return device;
    };
    MatchDevice& a = join(1);
    MatchDevice& b = join(2);
    room.match.Run(0.1f);
    ASSERT_TRUE(room.Pick(a, 1));
    ASSERT_TRUE(room.Pick(b, 2));
    room.match.Run(1.6f);
    room.Start(a);
    for (MatchDevice* device : {&a, &b}) {
        device->Activate();
        ASSERT_NE(device->controller->LocalPlayer(), nullptr) << device->name;
        const MatchHud* hud = device->engine.FindObjectOfType<MatchHud>();
        ASSERT_NE(hud, nullptr) << device->name;
        const ButtonCooldown& restore = hud->restoreHpButton();
        // Stops the test if the item brought no cooldown, since "not ready" would then say nothing
        // about a cooldown started with the match.
        ASSERT_GT(restore.CooldownTime(), 0) << device->name << " has no restore item with a cooldown";
        EXPECT_FALSE(restore.IsReady()) << device->name;
    }
}

// The joiner comes 23 s into the match, after the creator's death. It must get no player before it
// picks a team, then enter at once with a clock that is roughly right and corrected soon after.
TEST(FriendRoomTest, ALateJoinerEntersTheRunningMatchOnTheRoomsClock) {
    FriendRoom room;
    MatchDevice& a = room.Join();
    MatchDevice& b = room.Join();
    ASSERT_TRUE(room.PickApartAndStart(a, b));
    room.match.Run(23.0f, 0.05f);
    // The creator's death takes its buffered calls off the room, the start among them.
    a.Activate();
    ASSERT_NE(a.controller->LocalPlayer(), nullptr);
    a.controller->LocalPlayer()->Die(0);
    room.match.Run(0.2f);
    MatchDevice& late = room.Join();
    room.match.Run(0.2f);
    EXPECT_EQ(late.controller->LocalPlayer(), nullptr) << "no body before the pick";
    ASSERT_TRUE(room.Pick(late, 1));
    room.match.Run(0.2f);
    ASSERT_NE(late.controller->LocalPlayer(), nullptr) << "the stored start call enters the match";
    EXPECT_FALSE(late.controller->Ui().IsActive("PanelWaitToStatBattle"));
    // The master writes "T" on every fifth second, so the value a joiner starts from may be up to
    // five seconds old.
    EXPECT_LE(std::abs(late.controller->TotalTimeBattle - a.controller->TotalTimeBattle), 5) << "from \"T\"";
    // Six seconds contain at least one such write, after which the two clocks may differ by one
    // second at most.
    room.match.Run(6.0f, 0.05f);
    EXPECT_LE(std::abs(late.controller->TotalTimeBattle - a.controller->TotalTimeBattle), 1) << "corrected";
    room.match.Run(4.0f, 0.05f);  // a is back from its respawn countdown
    // The wait above matters here: it outlasts the creator's respawn, so its body is there to be
    // counted.
    EXPECT_EQ(late.controller->teamMateIds.size(), 1u) << "a is a team mate, b is not";
    EXPECT_EQ(FriendRoom::Names(b.controller->listTeamB), (std::vector<std::string>{"Player1", "Player3"}));
    EXPECT_EQ(FriendRoom::Names(late.controller->listTeamA),
              (std::vector<std::string>{"Player1", "Player3"}));
    EXPECT_EQ(FriendRoom::Names(late.controller->listTeamB), (std::vector<std::string>{"Player2"}));
    // Read without sorting, because the order is the point: the creator's pick was sent again
    // after its death, and it must still stand before Player3 and not move behind.
    EXPECT_EQ(b.controller->listTeamB.listPlayerInfo().front().second, "Player1")
        << "a pick sent again keeps its slot";
}

// Here the creator leaves instead of dying, so no stored start call is left in the room. The
// joiner has to learn from the room's "T" that the match is running.
TEST(FriendRoomTest, AJoinerAfterTheCreatorLeftEntersTheRunningMatch) {
    FriendRoom room;
    MatchDevice& a = room.Join();
    MatchDevice& b = room.Join();
    ASSERT_TRUE(room.PickApartAndStart(a, b));
    room.match.Run(12.0f, 0.05f);
    a.Activate();
    a.room.LeaveRoom();  // its stored start call goes with it
    room.match.Run(0.2f);
    MatchDevice& late = room.Join();
    room.match.Run(0.2f);
    ASSERT_TRUE(room.Pick(late, 2));
    room.match.Run(0.2f);
    EXPECT_NE(late.controller->LocalPlayer(), nullptr) << "the room's \"T\" says the match runs";
    EXPECT_LE(std::abs(late.controller->TotalTimeBattle - b.controller->TotalTimeBattle), 5);
}

TEST(FriendRoomTest, TheNewMasterTakesOverTheClockWhenTheMasterLeaves) {
    FriendRoom room;
    MatchDevice& a = room.Join();
    MatchDevice& b = room.Join();
    MatchDevice& c = room.Join();
    ASSERT_TRUE(room.Pick(a, 1));
    ASSERT_TRUE(room.Pick(b, 1));
    ASSERT_TRUE(room.Pick(c, 2));
    room.match.Run(1.6f);
    room.Start(a);
    // The length of this run matters: the time left must not be a multiple of five when the master
    // leaves, or the check on "T" below could not tell the new master's write from the old one's.
    room.match.Run(31.5f, 0.05f);
    a.Activate();
    a.room.LeaveRoom();
    room.match.Run(0.3f, 0.05f);
    // Asserted because the clock checks below take this device as the reference.
    ASSERT_TRUE(b.room.IsMasterClient());
    // The old master wrote "T" on every fifth second only; the new one writes it on taking over.
    const Value left = c.room.CurrentRoom()->Property("T");
    ASSERT_TRUE(left.IsInt());
    // The old master wrote multiples of five alone, so any other value must come from the new one.
    EXPECT_NE(left.AsInt() % 5, 0) << "the new master writes the time left at once";
    EXPECT_LE(std::abs(left.AsInt() - b.controller->TotalTimeBattle), 1);
    EXPECT_EQ(FriendRoom::Names(c.controller->listTeamB), (std::vector<std::string>{"Player2"}))
        << "the leaver's slot is freed";
    c.Activate();
    // Pushes this clock 30 s off. The five seconds that follow contain one regular write of "T",
    // which has to pull it back to within a second.
    c.controller->TotalTimeBattle += 30;  // drifted
    room.match.Run(5.0f, 0.05f);
    EXPECT_LE(std::abs(c.controller->TotalTimeBattle - b.controller->TotalTimeBattle), 1)
        << "the new master's corrections";
    room.match.Run(185.0f, 0.1f);
    for (MatchDevice* device : {&b, &c}) {
        ASSERT_TRUE(device->controller->isFriendResultShown) << device->name;
        const FriendRoomResult& result = device->controller->friendResult;
        // One row for each of the two devices that stayed. The creator left the room, so a third
        // row would mean that it was still counted.
        EXPECT_EQ(result.localRows.size() + result.otherRows.size(), 2u) << "the leaver is not counted";
    }
}

}  // namespace
}  // namespace sf::test
