// Feeds arbitrary bytes to the mission file reader, its vector and spawn-list
// parsers and the stored score list: none may crash, every point read is finite,
// and a score list written back reads the same with one entry per mission.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "offline/MissionInfo.h"
#include "offline/MissionProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sf::MissionInfo info = sf::ReadMissionInfo(text, 101, true, "fuzz");
    if (info.MissionId != 101) std::abort();
    for (const sf::Vector3 point : sf::ParseSpawnPoints(info.ListSpawPos)) {
        if (!point.IsFinite()) std::abort();
    }
    if (const auto start = sf::ParseMissionVector(text); start && !start->IsFinite()) std::abort();
    const sf::MissionScores scores = sf::ReadMissionScores(text);
    std::set<std::int32_t> ids;
    for (const auto& [id, stars] : scores) {
        if (!ids.insert(id).second) std::abort();
    }
    if (sf::ReadMissionScores(sf::WriteMissionScores(scores)) != scores) std::abort();
    return 0;
}
