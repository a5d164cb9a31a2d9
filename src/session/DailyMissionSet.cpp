/*
 * Draws the day's missions, decides when a new set is due, and holds the hub operations that
 * change and store a set. A set is three maps keyed by mission id (state, value and target), and
 * an id drawn into one is put into all three. The day check stores the new day, clears the
 * activity points and has the hub draw from its own level and random generator, so the user data
 * must be loaded before it runs. Progress changes the value map; the state map is left to whoever
 * shows or claims the mission, so readers here work out completion from value and target.
 */
#include "session/DailyMissionSet.h"

#include <algorithm>

#include "base/Log.h"
#include "session/DailyMissionTable.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// 3 (or 5) with chance 2/5, else 2 (or 4): a draw of 0 to 4 above 2.
std::int32_t OneOfTwo(std::int32_t below, std::int32_t above, std::mt19937& random) {
    return std::uniform_int_distribution<int>(0, 4)(random) > 2 ? above : below;
}

// Builds the pool without repeats. It holds 21 ids from level 5 up, 20 at level 4 and 19 below
// that, so the ten draws of a set cannot empty it. Only one of 15 and 16 is ever in the pool.
std::vector<std::int32_t> Candidates(std::int32_t level, std::mt19937& random) {
    std::vector<std::int32_t> candidates;
    if (level > 5) {
        candidates = {3, 5, 6, 8, 9, 10, 11, 12, 13, 14, level < 16 ? 15 : 16};
    } else {
        candidates.push_back(OneOfTwo(2, 3, random));
        candidates.push_back(OneOfTwo(4, 5, random));
        for (const std::int32_t id : {6, 8, 9, 10, 11, 12}) candidates.push_back(id);
        if (level > 3) candidates.push_back(13);
        candidates.push_back(14);
        if (level > 4) candidates.push_back(15);
    }
    for (const std::int32_t id : {17, 19, 20, 21, 22, 23, 26, 28, 29, 30}) candidates.push_back(id);
    return candidates;
}

}  // namespace

std::vector<std::int32_t> PickDailyMissionIds(std::int32_t level, bool isFirstMission, std::mt19937& random) {
    std::vector<std::int32_t> candidates = Candidates(level, random);
    const int count = isFirstMission ? 9 : 10;
    std::vector<std::int32_t> picked;
    for (int n = 0; n < count && !candidates.empty(); ++n) {
        // The distribution includes both ends, hence size minus one, which needs a non-empty pool.
        // Erasing the drawn id keeps it from being drawn twice.
        const auto at = std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random);
        const std::int32_t id = candidates[at];
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
        picked.push_back(id);
        // Companions ride along without counting toward the draw.
        if (id == 15 || id == 16) picked.push_back(25);
        // 24 and 25 are not in the pool, and their triggers come up at most once, so neither is
        // added twice. Ten draws can therefore give up to twelve ids.
        if (id == 9) picked.push_back(24);
    }
    return picked;
}

DailyMissionSet DrawDailyMissionSet(std::int32_t level, bool isFirstMission, std::mt19937& random) {
    DailyMissionSet set;
    if (isFirstMission) {
        // Value and target are both 1, so the mission agrees with its completed state and can be
        // claimed at once.
        set.state.Set(1, kMissionCompleted);
        set.value.Set(1, 1);
        set.target.Set(1, 1);
    }
    // All ids are picked before the first target is drawn. Both use the same generator, so mixing
    // the two steps would give a different set for the same seed.
    for (const std::int32_t id : PickDailyMissionIds(level, isFirstMission, random)) {
        set.state.Set(id, kMissionInProgress);
        set.value.Set(id, 0);
        set.target.Set(id, DailyMissionTable::DrawTarget(id, level, random));
    }
    return set;
}

std::int64_t CorrectedDayStart() {
    const std::int64_t corrected = GameMaster::CurrServerTime() + GameMaster::DeltaTimeWithServer();
    std::int64_t remainder = corrected % kSecondsPerDay;
    // In C++ the remainder takes the sign of the dividend. A time of 90000 leaves 3600 and gives
    // 86400; a time of -1 leaves -1, becomes 86399 here and gives -86400, the start of the day
    // before zero.
    if (remainder < 0) remainder += kSecondsPerDay;
    return corrected - remainder;
}

bool CheckCreateNewDailyMission() {
    Log("CheckCreateNewDailyMission");
    const std::int64_t today = CorrectedDayStart();
    // A clock set back to an earlier day keeps the set it has: only a later day makes a new one.
    if (today - GameMaster::LastTimeCreateDailyMission() <= 100) return false;
    // The day's start is stored, not the current time, so a second check on the same day finds a
    // difference of 0 and keeps the set.
    GameMaster::SetLastTimeCreateDailyMission(today);
    GameMaster::SetDailyMissionActivityPoint(0);
    GameMaster::CreateNewDailyMission(true);
    return true;
}

// Applies the rule the rows use but writes nothing to the hub. An id outside the set gives 0.
std::int32_t ShownDailyMissionState(std::int32_t missionId) {
    const std::int64_t state = GameMaster::ListDailyMissionState().Find(missionId).value_or(0);
    const std::int64_t value = GameMaster::ListDailyMissionValue().Find(missionId).value_or(0);
    const std::int64_t target = GameMaster::ListDailyMissionTarget().Find(missionId).value_or(1);
    if (state == kMissionInProgress && value >= target) return kMissionCompleted;
    return static_cast<std::int32_t>(state);
}

bool HasClaimableDailyMission() {
    for (const auto& [id, state] : GameMaster::ListDailyMissionState()) {
        // Asks for the shown state, since the stored one may still say in progress for a mission
        // that reached its target after its row was last drawn.
        if (ShownDailyMissionState(id) == kMissionCompleted) return true;
    }
    return false;
}

// ---- The hub's mission operations

void GameMaster::CreateNewDailyMission(bool isFirstMission) {
    GameMaster* hub = LiveHub("CreateNewDailyMission");
    if (hub == nullptr) return;
    DailyMissionSet set = DrawDailyMissionSet(hub->userLevel, isFirstMission, hub->random);
    hub->listDailyMissionState = std::move(set.state);
    hub->listDailyMissionValue = std::move(set.value);
    hub->listDailyMissionTarget = std::move(set.target);
    SaveListDailyMission();
    SetCurrDailyMissionState(kDailySetNew);
}

void GameMaster::ChangeDailyMissionValue(std::int32_t missionId, std::int32_t val) {
    GameMaster* hub = LiveHub("ChangeDailyMissionValue");
    if (hub == nullptr) return;
    const std::optional<std::int64_t> value = hub->listDailyMissionValue.Find(missionId);
    const std::optional<std::int64_t> target = hub->listDailyMissionTarget.Find(missionId);
    // An id outside the set, or one already at its target, gets no more progress. The last step
    // may overshoot: 4 of 5 plus 3 stores 7, which the row texts cap at 5.
    if (!value || !target || *value >= *target) return;
    IdMap values = hub->listDailyMissionValue;
    values.Set(missionId, *value + val);
    SetListDailyMissionValue(std::move(values));
}

void GameMaster::ChangeDailyMissionState(std::int32_t missionId, std::int32_t state) {
    GameMaster* hub = LiveHub("ChangeDailyMissionState");
    // Setting a state for an id outside the set would add a mission with no value or target, so
    // such ids are ignored.
    if (hub == nullptr || !hub->listDailyMissionState.Contains(missionId)) return;
    IdMap states = hub->listDailyMissionState;
    states.Set(missionId, state);
    SetListDailyMissionState(std::move(states));
}

void GameMaster::SaveListDailyMission() {
    GameMaster* hub = LiveHub("SaveListDailyMission");
    if (hub == nullptr) return;
    hub->prefs.SetString(kListDailyMissionState.key, hub->listDailyMissionState.ToText());
    hub->prefs.SetString(kListDailyMissionValue.key, hub->listDailyMissionValue.ToText());
    hub->prefs.SetString(kListDailyMissionTarget.key, hub->listDailyMissionTarget.ToText());
}

}  // namespace sf
