// What a device accepts from the others and what it keeps: bodies of players
// who leave or drop are gone from the room list, a spawn under an id in use
// replaces the body without losing its view, the device id stays private, the
// friend room's clock, finish and start come only from the master and the
// creator, peer texts cannot add rich-text tags, forged or broken spawns are
// dropped, and bad input is logged once per peer while the match goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MatchDevices.h"
#include "combat/CombatNetwork.h"
#include "combat/FPSPlayerController.h"
#include "combat/PeerFaults.h"
#include "combat/TPSPlayerController.h"
#include "match/MatchCalls.h"
#include "match/RichText.h"
#include "platform/animation/Animator.h"
#include "base/Log.h"

namespace sf::test {
namespace {

// Builds the nine spawn arguments in the order the receiver reads them. Everything left at its
// default makes a spawn that is accepted, so a test can spoil one value and know that this value
// caused the refusal.
ValueList SpawnArgs(std::int32_t viewId, std::int32_t hpMax, std::int32_t skin = 3101,
                    Vector3 pos = {0, -1000, 0}) {
    return {Value(pos),   Value(Quaternion::Identity()), Value(viewId), Value("9999"),
            Value("Eve"), Value("1101;1201;1301;1401"),  Value(2),      Value(skin),
            Value(hpMax)};
}

// The owner's jump reaches the body `seen` shows for view `id`.
bool Jumps(MatchDevices& match, MatchDevice& owner, MatchDevice& seen, std::int32_t id) {
    // The call goes to Others because the question is whether the id still leads to a body on
    // another device.
    owner.Activate();
    owner.network.SendCall(id, kShowJumpUpCall, ReceiverGroup::Others, {});
    match.Run(0.06f);
    const TPSPlayerController* body = seen.controller->FindRemoteBody(id);
    // A missing body or animator gives false, so a lost body fails the expectation and does not
    // crash the test.
    return body && body->animator && body->animator->GetBool("isJumpUp");
}

// Counts the bodies in the scene, not the entries in the controller's list, so a body that was
// dropped from the list but never destroyed is found. It leaves `device` active, so a caller must
// activate another device before driving that one.
std::size_t CountBodies(MatchDevice& device) {
    device.Activate();
    return device.engine.FindObjectsOfType<TPSPlayerController>(true).size();
}

// Covers both ways out of a room: b leaves properly, c loses its connection without a goodbye. The
// remaining device must drop the body in both cases.
TEST(MatchMendsTest, BodiesOfPlayersWhoLeaveOrDropAreErased) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    MatchDevice& c = match.JoinAndLoad();
    match.StartAll();
    ASSERT_EQ(a.controller->RemoteBodyIds().size(), 2u);
    b.Activate();
    b.room.LeaveRoom();
    match.Run(0.2f);
    EXPECT_EQ(a.controller->RemoteBodyIds(), std::vector<std::int32_t>{c.controller->playerId});
    EXPECT_EQ(CountBodies(a), 1u) << "the body is destroyed, not only forgotten";

    c.Activate();
    c.LoseConnection();
    match.Run(0.2f);
    EXPECT_EQ(a.controller->RemoteBodyIds(), std::vector<std::int32_t>{})
        << "a dropped player's body goes too";
    EXPECT_TRUE(c.controller->RemoteBodyIds().empty()) << "a disconnected device forgets every body";
    EXPECT_EQ(CountBodies(c), 0u);
}

// The id must keep working after a replacement, when the old body is destroyed later than the new
// one is registered under the same id.
TEST(MatchMendsTest, ASpawnUnderAnIdInUseReplacesTheBodyAndTheNewBodyKeepsItsView) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    const std::int32_t id = b.controller->playerId;
    const TPSPlayerController* first = a.controller->FindRemoteBody(id);
    b.Activate();
    // The spawn is sent straight through b's room, past its controller, which would pick a new id.
    // The sender owns the id, so the receiver accepts it.
    b.room.SendRemoteCall(kDefaultMatchViewId, kSpawnOnNetworkCall, ReceiverGroup::OthersBuffered,
                          SpawnArgs(id, 100));
    match.Run(0.1f);
    const TPSPlayerController* second = a.controller->FindRemoteBody(id);
    ASSERT_NE(second, nullptr);
    // `first` is only compared and never read, because that body may already be destroyed.
    EXPECT_NE(second, first);
    EXPECT_EQ(CountBodies(a), 1u);
    // If the old body took the view registration with it when it went, calls to the id would reach
    // nothing and the jump below would fail.
    match.Run(2.5f);
    // The old body's destruction ran at the end of a frame; the id still reaches the new one.
    EXPECT_TRUE(Jumps(match, b, a, id));

    // A replay starts clean: bodies gone at once, and a spawn under an old id is a new body.
    a.Activate();
    // No frame runs before the check, so the list must be empty as soon as the call returns.
    a.controller->ClearRemoteBodies();
    EXPECT_TRUE(a.controller->RemoteBodyIds().empty());
    b.Activate();
    b.room.SendRemoteCall(kDefaultMatchViewId, kSpawnOnNetworkCall, ReceiverGroup::Others,
                          SpawnArgs(id, 100));
    match.Run(2.5f);
    ASSERT_NE(a.controller->FindRemoteBody(id), nullptr);
    EXPECT_TRUE(Jumps(match, b, a, id));
}

// The other player's id and name are published under "i" and "n", while "u" stays empty. The loops
// then go through every player and room property, so the device id would also be found under an
// unexpected key.
TEST(MatchMendsTest, TheDeviceIdIsNeverPublished) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    const RoomPlayer* seen = b.room.FindPlayer(a.room.LocalActorNumber());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Property("i"), Value("1001"));
    EXPECT_EQ(seen->Property("n"), Value("Player1"));
    EXPECT_TRUE(seen->Property("u").IsNull());
    for (const auto& [key, value] : seen->properties) EXPECT_NE(value, Value("secret-device-id-1")) << key;
    for (const auto& [key, value] : b.room.CurrentRoom()->properties)
        EXPECT_NE(value, Value("secret-device-id-1")) << key;
}

TEST(MatchMendsTest, FriendRoomTeamsClockAndFinishTrustOnlyTheirSenders) {
    MatchDevices match(kBattleModeFriendRoom);
    MatchDevice& a = match.JoinAndLoad();  // the creator and master client
    // The spy joins before b, so it is present for both team calls and can record them.
    Spy& spy = match.JoinSpy();
    MatchDevice& b = match.JoinAndLoad();
    a.Activate();
    a.controller->JoinTeam(1);
    b.Activate();
    b.controller->JoinTeam(2);
    match.Run(1.6f);  // each device lists its own name after 1.5 s
    const auto joins = spy.Received(kJoinTeamOnNetworkCall);
    ASSERT_EQ(joins.size(), 2u);
    for (const RoomCall& join : joins) EXPECT_EQ(join.args[1], Value("")) << "no device id in the uuid slot";

    // A forged player number and a tag in the name.
    spy.Send(kJoinTeamOnNetworkCall, ReceiverGroup::OthersBuffered,
             {Value(a.room.LocalActorNumber()), Value("x"), Value("<b>Eve</b>"), Value(1)});
    // The forged call gave a's number as the player. The receiver must ignore that argument and
    // list the actor number the room stamped on the call, so a keeps its own entry and the spy
    // gets a second one.
    match.Run(0.1f);
    const std::int32_t spyActor = spy.room.LocalActorNumber();
    const auto& aTeam = a.controller->listTeamA.listPlayerInfo();
    ASSERT_EQ(aTeam.size(), 2u);
    EXPECT_EQ(aTeam[0].first, a.room.LocalActorNumber());
    EXPECT_EQ(aTeam[1].first, spyActor) << "the player is the stamped sender";
    EXPECT_EQ(aTeam[1].second, RichText::Escape("<b>Eve</b>"));

    // Three forged calls in a row: a start, a clock of 3 s and a finish. No match is running yet,
    // so an accepted start would show as a local player on b and an accepted finish as the result
    // panel.
    spy.Send(kStartBattleFriendCall, ReceiverGroup::OthersBuffered, {Value(spyActor)});
    spy.Send(kUpdateBattleTimeCall, ReceiverGroup::Others, {Value(3)});
    spy.Send(kFinishGameFriendCall, ReceiverGroup::AllBuffered, {});
    match.Run(0.2f);
    EXPECT_EQ(b.controller->LocalPlayer(), nullptr) << "only the creator starts";
    EXPECT_FALSE(b.controller->isFriendResultShown) << "only the master finishes";

    a.Activate();
    // The same start from the creator's device does work, which shows that the forged one was
    // refused for its sender. The match length of 215 s goes into the room property "T".
    a.controller->OnClickStartFriendDrovik();
    match.Run(0.2f);
    ASSERT_NE(b.controller->LocalPlayer(), nullptr);
    EXPECT_EQ(a.room.CurrentRoom()->Property("T"), Value(215));
    b.Activate();
    // Only about 0.3 s have passed since the start when the value is checked, so no tick has
    // lowered it. It must still be 100; an accepted forgery would make it 3.
    b.controller->TotalTimeBattle = 100;  // drifted
    spy.Send(kUpdateBattleTimeCall, ReceiverGroup::Others, {Value(3)});
    match.Run(0.1f);
    EXPECT_EQ(b.controller->TotalTimeBattle, 100) << "only the master keeps the clock";
    // The master sends its clock at multiples of 5. After these 5 s it stands at 210 and has just
    // sent that, so b jumps from about 95 to 210. A difference of 1 allows for the two devices
    // ticking in different frames.
    match.Run(5.0f);
    EXPECT_LE(std::abs(b.controller->TotalTimeBattle - a.controller->TotalTimeBattle), 1)
        << "the master's update corrects it";
    EXPECT_EQ(a.controller->TotalTimeBattle % 5, 0);

    // About 5.3 s have gone by, so 212 more pass the 216 s at which the match finishes.
    match.Run(212.0f, 0.1f);
    const auto updates = spy.Received(kUpdateBattleTimeCall);
    ASSERT_FALSE(updates.empty());
    for (const RoomCall& update : updates) {
        // The rule of five is checked on the master's calls only; a forged value such as 3 would
        // break it.
        if (update.senderActorNumber != a.room.LocalActorNumber()) continue;
        EXPECT_EQ(update.args[0].AsInt() % 5, 0);
    }
    EXPECT_EQ(updates.back().args[0], Value(0)) << "0 is sent too";
    EXPECT_TRUE(b.controller->isFriendResultShown) << "the master's finish";
    EXPECT_TRUE(a.controller->isFriendResultShown) << "the master runs its own finish";
}

TEST(MatchMendsTest, TeamBattlesNeverSendTheFriendClock) {
    MatchDevices match;
    match.JoinAndLoad();
    Spy& spy = match.JoinSpy();
    match.StartAll();
    // In a friend room 11 s would bring at least two clock updates, one for each multiple of 5, so
    // an empty record is a real result and not just too short a wait.
    match.Run(11.0f, 0.05f);
    EXPECT_TRUE(spy.Received(kUpdateBattleTimeCall).empty());
}

TEST(MatchMendsTest, ChatLinesAreMadeSafeOnReceipt) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    Spy& spy = match.JoinSpy();
    match.StartAll();
    // The spy sends a line with a size tag after the usual coloured name, and a message with an
    // italic tag. The two go through different filters: chat through SafeChatLine, messages
    // through Escape.
    spy.Send(kSendChatMessageCall, ReceiverGroup::All, {Value("<color=cyan><Eve>:</color> <size=300>big")});
    spy.Send(kAddMessageCall, ReceiverGroup::All, {Value("<i>Hello")});
    match.Run(0.1f);
    ASSERT_FALSE(a.controller->chatLines.empty());
    EXPECT_EQ(a.controller->chatLines.back(),
              RichText::SafeChatLine("<color=cyan><Eve>:</color> <size=300>big"));
    // Checked apart from the comparison above, which would also pass if SafeChatLine let the tag
    // through.
    EXPECT_EQ(a.controller->chatLines.back().find("<size"), std::string::npos);
    ASSERT_EQ(a.controller->recentMessages.size(), 1u);
    EXPECT_EQ(a.controller->recentMessages.back(), RichText::Escape("<i>Hello"));
    a.Activate();
    a.controller->SendChat("");
    a.controller->SendChat("gg");
    match.Run(0.1f);
    std::vector<RoomCall> fromA;
    // The spy also gets back its own line, which it sent to All, so the record is narrowed to
    // calls from a.
    for (const RoomCall& call : spy.Received(kSendChatMessageCall)) {
        if (call.senderActorNumber == a.room.LocalActorNumber()) fromA.push_back(call);
    }
    ASSERT_EQ(fromA.size(), 1u) << "an empty line is not sent";
    // The sender's device puts the coloured player name in front of the text, so "gg" arrives as a
    // complete chat line.
    EXPECT_EQ(fromA[0].args[0], Value("<color=cyan><Player1>:</color> gg"));
}

TEST(MatchMendsTest, ForgedAndBrokenSpawnsBuildNoBody) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    Spy& spy = match.JoinSpy();
    match.StartAll();
    // A player may use the view ids above its actor number times kViewIdsPerPlayer. `own` is the
    // first of the spy's. `others` lies in b's block but is not the id b plays under, so a body
    // found there could only come from the forged spawn.
    const std::int32_t own = spy.room.LocalActorNumber() * kViewIdsPerPlayer + 1;
    const std::int32_t others = b.room.LocalActorNumber() * kViewIdsPerPlayer + 7;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each entry breaks one rule and keeps the rest valid: ownership of the id, the lower edge of
    // the block, positive HP, a known outfit and a finite position.
    const std::pair<const char*, ValueList> forged[] = {
        {"another player's id", SpawnArgs(others, 100)},
        {"the player's block itself", SpawnArgs(spy.room.LocalActorNumber() * kViewIdsPerPlayer, 100)},
        {"zero hp", SpawnArgs(own, 0)},
        {"negative hp", SpawnArgs(own, -5)},
        {"unknown outfit", SpawnArgs(own, 100, 4242)},
        {"a pose that is not a number", SpawnArgs(own, 100, 3101, {nan, 0, 0})},
    };
    for (const auto& [what, args] : forged) {
        spy.Send(kSpawnOnNetworkCall, ReceiverGroup::OthersBuffered, args);
        match.Run(0.1f);
        EXPECT_EQ(a.controller->FindRemoteBody(own), nullptr) << what;
        EXPECT_EQ(a.controller->FindRemoteBody(others), nullptr) << what;
    }
    // The full list also covers ids not looked up in the loop, such as the start of the spy's
    // block.
    EXPECT_EQ(a.controller->RemoteBodyIds(), std::vector<std::int32_t>{b.controller->playerId});
    // A valid spawn after six refused ones must still work: refusals apply to the single call and
    // do not shut the sender out.
    spy.Send(kSpawnOnNetworkCall, ReceiverGroup::OthersBuffered, SpawnArgs(own, 100));
    match.Run(0.1f);
    EXPECT_NE(a.controller->FindRemoteBody(own), nullptr) << "the same sender's own spawn is taken";
}

TEST(MatchMendsTest, BadInputIsLoggedOncePerPeerAndTheMatchGoesOn) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    Spy& spy = match.JoinSpy();
    match.StartAll();
    // Capturing starts after the match is running, so errors from setting it up are not counted.
    LogCapture capture;
    const std::int32_t body = b.controller->playerId;
    // Eight bad calls follow: an unknown name, too few arguments, a wrong type, a huge text, a
    // fractional clock, a direction that is not a number, an unknown weapon and an unknown call on
    // a body.
    spy.Send("Boom", ReceiverGroup::Others, {});
    spy.Send(kSpawnOnNetworkCall, ReceiverGroup::Others, {Value(1), Value(2)});
    spy.Send(kSendChatMessageCall, ReceiverGroup::Others, {Value(5)});
    spy.Send(kSendChatMessageCall, ReceiverGroup::Others, {Value(std::string(100000, 'x'))});
    spy.Send(kUpdateBattleTimeCall, ReceiverGroup::Others, {Value(1.5f)});
    // These calls go through the room directly, because they address b's body and not the match
    // view that Send uses.
    spy.room.SendRemoteCall(body, kPunFireCall, ReceiverGroup::Others,
                            {Value(Vector3{}), Value(Vector3{std::nanf(""), 0, 0}), Value(100.0f)});
    spy.room.SendRemoteCall(body, kChangeWeaponCall, ReceiverGroup::Others, {Value(77)});
    spy.room.SendRemoteCall(body, "NoSuchCall", ReceiverGroup::Others, {Value("x")});
    const std::int32_t clockBefore = a.controller->TotalTimeBattle;
    match.Run(2.0f);
    const std::int32_t spyActor = spy.room.LocalActorNumber();
    // At least 8, because the fault counts are shared in this process and both devices may count
    // the same call.
    EXPECT_GE(PeerFaults::Shared().Count(spyActor), 8);
    // Each matching line adds 1. One line for all eight calls shows that repeated faults are
    // counted without filling the log.
    int lines = 0;
    for (const std::string& line : capture.Errors())
        lines += line.find("from player " + std::to_string(spyActor) + ":") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(a.controller->TotalTimeBattle, clockBefore - 2) << "the clock goes on";
    // The huge text may be dropped or cut. If it is shown, it stays within the limit for peer
    // texts plus 64 characters for what is put around it.
    EXPECT_TRUE(a.controller->chatLines.empty() ||
                a.controller->chatLines.back().size() < RichText::kMaxPeerText + 64);
    // The broken peer's calls to B's body changed nothing there.
    EXPECT_EQ(a.controller->FindRemoteBody(body)->currWeapon, 1);
    EXPECT_EQ(a.controller->FindRemoteBody(body)->Hp(), 100);
}

TEST(MatchMendsTest, AFreeTrialRifleWithNoOwnedRifleLeftFallsBackToTheStarterRifle) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    a.Activate();
    // The trial rifle is also the one in use, so when the trial ends with the match the player
    // would hold a rifle it does not own.
    GameMaster::SetItemIdRifleInUser(1105);
    GameMaster::SetItemFreeTrialUnlock(1105);
    match.StartAll();
    match.Run(216.0f, 0.1f);
    ASSERT_EQ(a.controller->gameStatus, GameController::kStatusFinished);
    a.Activate();
    // 0 means that no owned rifle was found, the case in which the starter rifle 1101 must be put
    // in both rifle settings.
    EXPECT_EQ(GameMaster::FindBestRifle(), 0);
    EXPECT_EQ(GameMaster::ItemIdRifleInUser(), 1101);
    EXPECT_EQ(GameMaster::ItemIdRifleInUserTmp(), 1101);
}

TEST(MatchMendsTest, MoreDeathsThanKillsAboveLevelOneLoses) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    a.Activate();
    // One death is enough to decide the match: b ends with 0 kills and 1 death and loses, while a
    // has no deaths and wins.
    a.network.SendCall(b.controller->playerId, kGetShotCall, ReceiverGroup::All, {Value(500), Value(1)});
    match.Run(216.0f, 0.1f);
    EXPECT_TRUE(b.controller->Ui().IsActive("PanelDefeat"));
    EXPECT_FALSE(b.controller->Ui().IsActive("PanelVictory"));
    EXPECT_TRUE(a.controller->Ui().IsActive("PanelVictory"));
    b.Activate();
    // The defeat adds no win, but the match counter goes up all the same.
    EXPECT_EQ(GameMaster::TeamDrovikWinCount(), 0);
    EXPECT_EQ(GameMaster::MatchCounter(), 1);
}

}  // namespace
}  // namespace sf::test
