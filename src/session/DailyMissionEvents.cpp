/*
 * Translates game events into progress on numbered daily missions. Each event method decides which
 * missions it concerns and by how much, then passes them to Raise, the single exit to the progress
 * store.
 */
#include "session/DailyMissionEvents.h"

#include <array>
#include <utility>

#include "platform/engine/Services.h"
#include "session/DailyMissionProgress.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// Maps whose matches count for a mission of their own.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 8> kMapMissions = {{
    {"Map_08", 17},
    {"Map_06", 18},
    {"Map_04", 19},
    {"Map_11", 26},
    {"Map_20", 27},
    {"Map_21", 28},
    {"Map_15", 29},
    {"Map_16", 30},
}};

// Uses either the registered service or the hub, never both, so an event counts once.
void Raise(std::int32_t missionId, std::int32_t by = 1) {
    if (Services::Has<DailyMissionProgress>())
        Services::Get<DailyMissionProgress>()->AddMissionProgress(missionId, by);
    else
        GameMaster::ChangeDailyMissionValue(missionId, by);
}

}  // namespace

void DailyMissionEvents::OnlineMatchEnded(const OnlineMatchEnd& match) {
    Raise(2);
    Raise(3);
    // A win in battle mode 3 does not raise missions 4 and 5. A mode 1 win on Map_08 with 3 kills
    // and 1 headshot raises 2, 3, 4, 5, 7, 8 and 17 by 1, and 6 by 3.
    if (match.isWon && (match.battleMode == 1 || match.battleMode == 2)) {
        Raise(4);
        Raise(5);
    }
    if (match.kills > 0) Raise(6, match.kills);
    if (match.headShots > 0) {
        Raise(7, match.headShots);
        Raise(8, match.headShots);
    }
    for (const auto& [mapId, missionId] : kMapMissions) {
        if (mapId == match.mapId) Raise(missionId);
    }
}

// Slot 1, the rifle, has no mission here and falls to the default, as do unknown slots.
void DailyMissionEvents::OnlineKill(std::int32_t weaponSlot) {
    switch (weaponSlot) {
        case 0:
            Raise(21);
            break;
        case 2:
            Raise(23);
            break;
        case 3:
            Raise(22);
            break;
        case 4:
            Raise(20);
            break;
        default:
            break;
    }
}

void DailyMissionEvents::DeathmatchStarted() { Raise(24); }

void DailyMissionEvents::OfflineGameEnded(std::int32_t enemiesKilled) {
    if (enemiesKilled > 0) Raise(10, enemiesKilled);
    // Counts the game even when no enemy was killed.
    Raise(25);
}

void DailyMissionEvents::FriendRequestSent() { Raise(11); }
void DailyMissionEvents::InvitationSent() { Raise(13); }
void DailyMissionEvents::ItemBought() { Raise(12); }
void DailyMissionEvents::ItemUpgraded() { Raise(14); }

void DailyMissionEvents::PlayedWithFriend() {
    Raise(15);
    Raise(16);
}

void DailyMissionEvents::ShopVideoWatched() { Raise(9); }

}  // namespace sf
