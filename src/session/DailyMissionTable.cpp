/*
 * Holds the fixed numbers of each mission kind and builds its row text. A new set asks for a
 * target once per mission, drawn from a range chosen by mission id and level band; the rows later
 * pass that stored target back to get their text. Text and progress are built apart, so a row can
 * show them in separate labels or joined. Nothing is kept between calls.
 */
#include "session/DailyMissionTable.h"

#include <array>

#include "session/Localize.h"

namespace sf {
namespace {

// Exp and coins by id; every kind pays 10 activity points.
constexpr std::array<DailyMissionBonus, kDailyMissionKindCount + 1> kBonus = {{
    {0, 0, 0},   {10, 10, 15}, {10, 5, 10}, {10, 8, 15},  {10, 5, 15},  {10, 8, 20}, {10, 5, 10}, {10, 5, 5},
    {10, 5, 10}, {10, 10, 30}, {10, 5, 5},  {10, 10, 15}, {10, 10, 20}, {10, 8, 10}, {10, 5, 10}, {10, 8, 10},
    {10, 8, 10}, {10, 5, 10},  {10, 5, 10}, {10, 5, 10},  {10, 8, 10},  {10, 5, 10}, {10, 5, 10}, {10, 5, 10},
    {10, 5, 10}, {10, 5, 10},  {10, 5, 10}, {10, 5, 10},  {10, 5, 10},  {10, 5, 10}, {10, 5, 10},
}};

// Both ends can be drawn, and low must not exceed high, since the uniform distribution requires
// it.
struct Range {
    std::int32_t low, high;
};

// Targets by level band: below 5, below 10, below 20, 20 and up.
Range TargetRange(std::int32_t missionId, std::int32_t level) {
    // Picks the column for the level: level 4 gives band 0, 5 gives 1, 10 gives 2 and 20 gives 3.
    // For mission 6 at level 12 that is the third range, 30 to 50.
    const int band = level < 5 ? 0 : level < 10 ? 1 : level < 20 ? 2 : 3;
    auto pick = [band](Range a, Range b, Range c, Range d) { return std::array<Range, 4>{a, b, c, d}[band]; };
    switch (missionId) {
        case 3:
            return pick({2, 3}, {2, 4}, {3, 4}, {3, 5});
        case 5:
            return pick({2, 2}, {2, 3}, {2, 4}, {3, 4});
        case 6:
            return pick({3, 5}, {15, 25}, {30, 50}, {40, 60});
        case 8:
            return pick({2, 3}, {5, 10}, {8, 14}, {12, 20});
        case 10:
            return pick({10, 20}, {30, 40}, {40, 50}, {50, 60});
        case 11:
            return pick({3, 4}, {3, 5}, {3, 6}, {3, 6});
        case 13:
            return pick({2, 3}, {2, 4}, {3, 5}, {3, 5});
        case 16:
            return pick({2, 2}, {2, 2}, {2, 2}, {2, 3});
        case 17:
        case 18:
        case 19:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
            return pick({2, 3}, {2, 4}, {3, 4}, {3, 4});
        case 20:
        case 21:
        case 22:
        case 23:
            return pick({2, 2}, {2, 2}, {2, 4}, {3, 5});
        case 24:
            return level > 4 ? Range{3, 3} : Range{2, 2};
        case 25:
            return level > 14 ? Range{3, 3} : Range{2, 2};
        default:
            // Kinds without a case are done after one step, and ids that are no mission kind land
            // here too.
            return {1, 1};
    }
}

// Kinds whose text names no count: translation and progress part only.
bool HasPlainText(std::int32_t missionId) {
    switch (missionId) {
        case 2:
        case 4:
        case 7:
        case 9:
        case 12:
        case 14:
        case 15:
            return true;
        default:
            return false;
    }
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

DailyMissionBonus DailyMissionTable::Bonus(std::int32_t missionId) {
    // Row 0 of the table is a filler so that the id is the index. The range check comes first
    // because the array access itself checks nothing.
    return IsMissionId(missionId) ? kBonus[static_cast<std::size_t>(missionId)] : DailyMissionBonus{};
}

std::int32_t DailyMissionTable::DrawTarget(std::int32_t missionId, std::int32_t level, std::mt19937& random) {
    const Range range = TargetRange(missionId, level);
    // A fixed target takes nothing from the generator, so how far a set advances it depends on
    // which missions were picked.
    if (range.low == range.high) return range.low;
    return std::uniform_int_distribution<std::int32_t>(range.low, range.high)(random);
}

std::string DailyMissionTable::ProgressPart(std::int32_t target, std::int32_t value) {
    if (value < target) {
        return "   ( <color=red>" + std::to_string(value) + "/" + std::to_string(target) + "</color> )";
    }
    // The target stands on both sides, so an overshoot such as 7 of 5 reads "5/5".
    return "   ( <color=lime>" + std::to_string(target) + "/" + std::to_string(target) + "</color> )";
}

std::string DailyMissionTable::Text(std::int32_t missionId, std::int32_t target) {
    const std::string text = Localize::translate("MISSION_DESC_" + std::to_string(missionId));
    // These texts are returned as translated, so a "{0}" in one of them would reach the row
    // unchanged.
    if (missionId == 1 || HasPlainText(missionId)) return text;
    return ReplaceAll(text, "{0}", std::to_string(target));
}

std::string DailyMissionTable::Description(std::int32_t missionId, std::int32_t target, std::int32_t value) {
    if (missionId == 1) return Text(missionId, target);
    return Text(missionId, target) + ProgressPart(target, value);
}

}  // namespace sf
