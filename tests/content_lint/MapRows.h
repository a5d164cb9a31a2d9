// The maps the lint checks, one row each: the map id (its file data/Maps/<id>.json),
// whether it is an online map (spawn groups, pickup positions, a minimap) or a
// zombie mission map (a player start and room for the waves), and the minimap
// disc the match draws over it. A new map is a new row.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sf::test {

enum class MapKind { Online, Zombie };

// The minimap's disc: world x and z of its centre and its radius in world units
// (the match's minimap values of the map).
struct MinimapDisc {
    float centerX = 0;
    float centerZ = 0;
    float radius = 0;
};

struct MapRow {
    std::string mapId;
    MapKind kind = MapKind::Online;
    std::optional<MinimapDisc> minimap;
};

// Test names and failure messages show the map id.
inline void PrintTo(const MapRow& row, std::ostream* out) { *out << row.mapId; }

inline const std::vector<MapRow>& MapRows() {
    static const std::vector<MapRow> rows = {
        {"Map_04", MapKind::Online, MinimapDisc{36.51f, -17.35f, 31}},
        {"Map_06", MapKind::Online, MinimapDisc{-11.33f, -48.61f, 29}},
        {"Map_08", MapKind::Online, MinimapDisc{-65.63f, 68.3f, 24.5f}},
        {"Map_11", MapKind::Online, MinimapDisc{1.01f, -11, 30}},
        {"Map_15", MapKind::Online, MinimapDisc{-27.15f, 31.84f, 28}},
        {"Map_16", MapKind::Online, MinimapDisc{-13.2f, 12.2f, 30}},
        {"Map_20", MapKind::Online, MinimapDisc{0, 0, 32}},
        {"Map_21", MapKind::Online, MinimapDisc{-9.46f, 340.27f, 60}},
        {"Map_50", MapKind::Online, MinimapDisc{7.72f, 3, 40}},
        {"Map_Zombie_01", MapKind::Zombie, std::nullopt},
        {"Map_Zombie_02", MapKind::Zombie, std::nullopt},
        {"Map_Zombie_03", MapKind::Zombie, std::nullopt},
    };
    return rows;
}

// What every map must offer and how the player's body measures.
struct MapRules {
    static constexpr int kMinimumSpawnPoints = 6;
    static constexpr int kMaximumSpawnPoints = 8;
    static constexpr int kMinimumPickupPoints = 7;
    static constexpr int kZombieSpawnPoints = 30;
    static constexpr float kZombieSpawnSpacing = 3.0f;  // metres between two zombie spawn points
    static constexpr float kGroundDistance = 0.5f;      // a point stands at most this far above a solid
    static constexpr float kNavMeshDistance = 0.5f;     // and at most this far from the nav mesh
    static constexpr float kPlayerRadius = 0.4f;        // the capsule that must fit above each point
    static constexpr float kPlayerHeight = 1.8f;
    static constexpr float kTeamSpawnDistance = 25.0f;  // between the two spawn groups' middles
};

}  // namespace sf::test
