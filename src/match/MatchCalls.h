// The match-level remote calls, sent through the match controller's network
// view (the same scene view id on every device). Arguments, in order:
//   "SpawnOnNetwork"          pos Vector3, rot Quaternion, id1 Int, friendId Text, name Text,
//                             listWeapon Text, _teamId Int, characterId Int, _hpMax Int  (OthersBuffered)
//   "JoinTeamOnNetwork"       _id Int (unused: the receiver takes the stamped sender), uuid Text
//                             (always ""), playerName Text, _teamId Int                  (OthersBuffered)
//   "StartBattleFriendDrovik" masterId Int                                               (OthersBuffered)
//   "UpdateBattleTime"        _time Int                                                  (Others)
//   "FinishGameFriendDrovik"  none                                                       (AllBuffered)
//   "SendChatMessage"         msg Text                                                   (All)
//   "AddMessage_RPC"          message Text                                               (All)
#pragma once

#include <cstdint>

namespace sf {

inline constexpr const char* kSpawnOnNetworkCall = "SpawnOnNetwork";
inline constexpr const char* kJoinTeamOnNetworkCall = "JoinTeamOnNetwork";
inline constexpr const char* kStartBattleFriendCall = "StartBattleFriendDrovik";
inline constexpr const char* kUpdateBattleTimeCall = "UpdateBattleTime";
inline constexpr const char* kFinishGameFriendCall = "FinishGameFriendDrovik";
inline constexpr const char* kSendChatMessageCall = "SendChatMessage";
inline constexpr const char* kAddMessageCall = "AddMessage_RPC";

// The scene view of the match controller.
inline constexpr std::int32_t kDefaultMatchViewId = 1;

}  // namespace sf
