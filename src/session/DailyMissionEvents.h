// The one door through which the game's events raise the day's missions: one
// static call per kind of event, made by the online and offline match controllers,
// the home pages and the friends pages. Each call only raises missions of the
// day's set that are still below their target (through the hub, or through the
// registered DailyMissionProgress while there is one).
#pragma once

#include <cstdint>
#include <string_view>

namespace sf {

struct OnlineMatchEnd {
    std::string_view mapId;
    std::int32_t battleMode = 0;  // 1 team battle, 2 deathmatch, 3 friend room
    bool isWon = false;           // kills at least deaths, or level 1
    std::int32_t kills = 0;
    std::int32_t headShots = 0;
};

class DailyMissionEvents {
public:
    // The match clock of an online match ran out (any mode).
    static void OnlineMatchEnded(const OnlineMatchEnd& match);
    // An online kill by the local player, with the weapon slot it was made with
    // (0 grenade, 1 rifle, 2 shotgun, 3 melee, 4 sniper rifle).
    static void OnlineKill(std::int32_t weaponSlot);
    static void DeathmatchStarted();
    // An offline mission was cleared or lost, with the enemies killed in it.
    static void OfflineGameEnded(std::int32_t enemiesKilled);
    static void FriendRequestSent();
    static void InvitationSent();
    static void ItemBought();
    static void ItemUpgraded();
    // The post-match player list opened and one of the player's friends was in the room.
    static void PlayedWithFriend();
    // The coin page's rewarded video (reward kind 1) was watched to the end.
    static void ShopVideoWatched();
};

}  // namespace sf
