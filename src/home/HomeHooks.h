// What the home calls in pages and services that other subsystems supply: the
// seven-day reward panel, the daily mission board, the reminders. Each hook may be
// empty (that feature is not part of this build); the home then skips the call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sf {

struct HomeHooks {
    // Fills and shows the seven-day reward panel for a day (1 to 7).
    std::function<void(int day)> fillAndShowDailyReward;
    // A completed rewarded video of kind 11 (seven-day reward) or 21-23 (daily missions).
    std::function<void(int kind)> dailyRewardVideoClosed;
    std::function<void(int kind)> dailyMissionVideoClosed;
    // A new day's missions (the day check passed).
    std::function<void()> createNewDailyMission;
    // The board is about to show; `reload` when the day check made new missions.
    std::function<void(bool reload)> showDailyMissionBoard;
    // Notification permission check (after 1 s) and the reminder rescheduling (after 1.5 s).
    std::function<void()> requestLocalPushPermission;
    std::function<void()> rescheduleReminders;
    // Raises a daily mission counter (12 after a purchase, 14 after an upgrade).
    std::function<void(int kind, int amount)> changeDailyMissionValue;
    // Joins a room for a map from a shortcut (battle mode already set in the hub).
    std::function<void(const std::string& mapId)> joinRoom;
};

}  // namespace sf
