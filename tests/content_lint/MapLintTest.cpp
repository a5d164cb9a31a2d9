// The content lint over every map of MapRows(): each map loads without an
// error, holds the objects the match or the mission looks up, its spawn and
// pickup points stand on walkable ground with room for the player and reach
// each other over the navigation mesh, its minimap disc lies on the playable
// area, its teams spawn apart and its solids are static surfaces; every map
// the game loads has a row. A failure names the map and the point or object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "LoadedMap.h"
#include "MapProbes.h"
#include "MapRows.h"
#include "match/BattleMaps.h"
#include "match/MapScenes.h"
#include "platform/character/CharacterController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SceneEnvironment.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"

namespace sf::test {
namespace {

// Runs the checks as three parameterised suites and two plain tests. MapLint gets every row,
// OnlineMapLint and ZombieMapLint get the rows of their kind, and the MapContent tests compare the
// table and the tag set with what the game loads and the maps use. Each test that needs a map
// loads its own LoadedMap, so what one test does to a map does not carry over to the next. The
// placement tests take their points from PlayPoints, a spawn group or a grid, probe the solids
// below them and ask IsComplete for a path. ASSERT guards pointers and lists that later lines rely
// on, while EXPECT lets the remaining checks run.
const std::set<std::string> kSurfaceTags = {"Ground", "Wood", "Metal", "Brick", "Glass", "Sand", "Rubby"};
// Tags of what the match places on a map (bodies, pickups), which must stay off the solids' layers.
const std::set<std::string> kActorTags = {"Player", "Enemy", "EnemyHead", "Chicken", "Item", "ItemBullet"};

std::string Describe(Vector3 v) {
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return text.str();
}

// The map id becomes the last part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once per suite, so a row's id must keep to that form and
// must not be listed twice.
std::string RowName(const ::testing::TestParamInfo<MapRow>& info) { return info.param.mapId; }

// The filter is a plain function pointer, so the lambdas passed at the bottom must capture
// nothing.
std::vector<MapRow> RowsWhere(bool (*keep)(const MapRow&)) {
    std::vector<MapRow> rows;
    std::copy_if(MapRows().begin(), MapRows().end(), std::back_inserter(rows), keep);
    return rows;
}

// The points the match or mission puts players and pickups at.
std::vector<MapPoint> PlayPoints(const LoadedMap& map, const MapRow& row) {
    std::vector<MapPoint> points;
    // An online map yields team 1's points, then team 2's, then the pickup positions; a zombie map
    // yields its single start. A missing start gives an empty list, over which a loop checks
    // nothing, so EveryPointStandsOnWalkableGroundWithRoomForThePlayer asserts that the list is
    // not empty.
    if (row.kind == MapKind::Online) {
        for (const char* group : {"ListSpawPos1", "ListSpawPos2", "ListItemRestorePos"}) {
            const std::vector<MapPoint> found = map.ChildPoints(group);
            points.insert(points.end(), found.begin(), found.end());
        }
    } else if (GameObject* start = map.Root("PlayerStartPos")) {
        points.push_back({"PlayerStartPos", start->transform().position()});
    }
    return points;
}

bool IsComplete(Navigation& navigation, Vector3 from, Vector3 to) {
    NavMeshPath path;
    // Both halves are needed: a call that succeeds but leaves any status other than PathComplete
    // still counts as unreachable.
    return navigation.CalculatePath(from, to, path) && path.status == NavMeshPathStatus::PathComplete;
}

// TEST_P ties a test to its fixture class and each class is instantiated with its own rows, so the
// choice of class decides which maps a test runs on. The classes add no state.
class MapLint : public ::testing::TestWithParam<MapRow> {};
class OnlineMapLint : public ::testing::TestWithParam<MapRow> {};
class ZombieMapLint : public ::testing::TestWithParam<MapRow> {};

TEST_P(MapLint, LoadsWithoutErrorsAndHoldsItsEnvironmentAndCamera) {
    LoadedMap map(GetParam().mapId);
    // Every load error is reported as a failure of its own without stopping the test, so one run
    // lists them all.
    for (const std::string& error : map.errors()) ADD_FAILURE() << error;
    ASSERT_GT(map.rootCount(), 0u);

    GameObject* environment = map.Root("Environment");
    ASSERT_NE(environment, nullptr);
    EXPECT_NE(environment->GetComponent<SceneEnvironment>(), nullptr);
    // The surface component is asserted before the mesh is looked at, so the bake message below
    // appears only when there was a surface to bake.
    ASSERT_NE(environment->GetComponent<NavMeshSurface>(), nullptr);
    EXPECT_NE(map.navigation(), nullptr) << "the map's navigation mesh did not bake";

    GameObject* camera = map.Root("sceneCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->CompareTag("MainCamera"));
    EXPECT_NE(camera->GetComponent<Camera>(), nullptr);
    EXPECT_NE(map.Root("sceneCameraStartPos"), nullptr);
    if (GetParam().kind == MapKind::Zombie) {
        EXPECT_NE(map.Root("PlayerStartPos"), nullptr);
    }
}

TEST_P(OnlineMapLint, HasBothSpawnGroupsAndThePickupPositions) {
    LoadedMap map(GetParam().mapId, false);
    for (const char* group : {"ListSpawPos1", "ListSpawPos2"}) {
        const std::size_t count = map.ChildPoints(group).size();
        // With the present rules a group holds 6 to 8 points, both ends allowed, while pickup
        // positions have a minimum of 7 and no maximum. The braces turn the int constants into
        // size_t at compile time, which keeps signed and unsigned values from being compared.
        EXPECT_GE(count, std::size_t{MapRules::kMinimumSpawnPoints}) << group;
        EXPECT_LE(count, std::size_t{MapRules::kMaximumSpawnPoints}) << group;
    }
    EXPECT_GE(map.ChildPoints("ListItemRestorePos").size(), std::size_t{MapRules::kMinimumPickupPoints});
}

TEST_P(OnlineMapLint, TheTeamsSpawnApartOnOppositeSides) {
    LoadedMap map(GetParam().mapId, false);
    // The mean position of a group. The empty case avoids a division by zero; the asserts below
    // already rule it out for both teams.
    const auto centroid = [](const std::vector<MapPoint>& points) {
        Vector3 sum;
        for (const MapPoint& point : points) sum = sum + point.position;
        return points.empty() ? sum : sum / static_cast<float>(points.size());
    };
    const std::vector<MapPoint> team1 = map.ChildPoints("ListSpawPos1");
    const std::vector<MapPoint> team2 = map.ChildPoints("ListSpawPos2");
    ASSERT_FALSE(team1.empty());
    ASSERT_FALSE(team2.empty());
    // Half the map apart at least: the minimap disc's radius, or a fixed distance without one.
    const float apart = GetParam().minimap ? GetParam().minimap->radius : MapRules::kTeamSpawnDistance;
    // The distance is between the middles of the groups, height included, so single points of the
    // two teams may be closer. On Map_04 the middles must be at least 31 apart, the radius of its
    // disc; the fixed 25 applies only to a row without a disc.
    EXPECT_GE((centroid(team1) - centroid(team2)).Magnitude(), apart);
    // Two players spawned at neighbouring points must not overlap.
    for (const std::vector<MapPoint>* team : {&team1, &team2}) {
        for (std::size_t i = 0; i < team->size(); ++i) {
            // Starting at i + 1 visits each pair of one team once and never compares a point with
            // itself. The limit is two player radii, 2 * 0.4 = 0.8, so two points at the same
            // position fail.
            for (std::size_t j = i + 1; j < team->size(); ++j) {
                EXPECT_GE(((*team)[i].position - (*team)[j].position).Magnitude(),
                          2 * MapRules::kPlayerRadius)
                    << (*team)[i].name << " and " << (*team)[j].name;
            }
        }
    }
}

TEST_P(MapLint, EveryPointStandsOnWalkableGroundWithRoomForThePlayer) {
    LoadedMap map(GetParam().mapId);
    PhysicsScene* physics = map.physics();
    Navigation* navigation = map.navigation();
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(navigation, nullptr);
    const std::vector<MapPoint> points = PlayPoints(map, GetParam());
    ASSERT_FALSE(points.empty());
    for (const MapPoint& point : points) {
        SCOPED_TRACE(point.name + " at " + Describe(point.position));
        // GroundUnder lifts the start of its ray by 0.1 and lengthens it by the same amount, so a
        // point lying exactly on the floor still hits it and the reach below the point stays 0.5.
        // The assert must come before the hit is read, and it ends the test for this map at the
        // first point without ground.
        const auto ground = GroundUnder(*physics, point.position, MapRules::kGroundDistance);
        ASSERT_TRUE(ground.has_value()) << "no world solid within " << MapRules::kGroundDistance << " below";
        EXPECT_TRUE(kSurfaceTags.count(ground->gameObject->tag())) << ground->gameObject->name();
        // The y part of a unit normal is the cosine of the slope: 1 on a flat floor and about
        // 0.707 at 45 degrees. A larger value therefore means a gentler slope.
        EXPECT_GT(ground->normal.y, std::cos(45.0f * 3.14159265f / 180))
            << "stands on a slope too steep to walk";
        // The capsule's centre is placed 0.05 + 1.8 / 2 = 0.95 above the point. The small gap
        // keeps the floor itself from counting as an overlap, so what is found here is a wall, a
        // prop or a low ceiling.
        EXPECT_TRUE(CapsuleFits(*physics, point.position, MapRules::kPlayerRadius, MapRules::kPlayerHeight))
            << "the player's capsule does not fit";
        const auto onMesh = navigation->SamplePosition(point.position, MapRules::kNavMeshDistance);
        EXPECT_TRUE(onMesh.has_value())
            << "further than " << MapRules::kNavMeshDistance << " from the nav mesh";
    }
}

TEST_P(MapLint, ThePlayersCapsuleStaysPutAtEveryPoint) {
    LoadedMap map(GetParam().mapId);
    for (const MapPoint& point : PlayPoints(map, GetParam())) {
        SCOPED_TRACE(point.name + " at " + Describe(point.position));
        GameObject& body = map.engine().CreateGameObject("LintPlayer");
        // The body starts 0.02 above the point, so that it comes to rest on the floor instead of
        // starting in contact with it.
        body.transform().SetPosition(point.position + Vector3{0, 0.02f, 0});
        auto* controller = body.AddComponent<CharacterController>();
        // Half a second in steps of 0.02 gives the controller about 25 steps to settle or to be
        // pushed aside.
        map.engine().RunFor(0.5f, 0.02f);
        const Vector3 settled = body.transform().position();
        EXPECT_TRUE(controller->isGrounded());
        // Stricter than the ground probe: a point 0.3 above the floor passes the 0.5 limit there,
        // but a body that comes to rest on that floor has moved 0.3 and fails here. Sliding
        // sideways counts towards the same 0.15.
        EXPECT_LT((settled - point.position).Magnitude(), 0.15f) << "moved to " << Describe(settled);
        EXPECT_FALSE(body.layer() == kHitVolumeLayer || body.layer() == kGroundLayer);
        // The body is destroyed and one more frame is run before the next one is created, so that
        // the bodies of neighbouring points are not tested against each other.
        map.engine().Destroy(body);
        map.engine().StepFrame(0.02f);
    }
}

TEST_P(MapLint, EveryPointReachesEveryOtherOverTheNavMesh) {
    LoadedMap map(GetParam().mapId);
    Navigation* navigation = map.navigation();
    ASSERT_NE(navigation, nullptr);
    const std::vector<MapPoint> points = PlayPoints(map, GetParam());
    for (const MapPoint& from : points) {
        for (const MapPoint& to : points) {
            // Both loops walk the same vector, so comparing addresses skips only the point itself;
            // two different points at one position are still tested. Each pair is tried in both
            // directions: the minimum of 6 + 6 + 7 = 19 points on an online map makes 19 * 18 =
            // 342 paths. A zombie map has one point and so no pair.
            if (&from == &to) continue;
            EXPECT_TRUE(IsComplete(*navigation, from.position, to.position))
                << "no complete path from " << from.name << " " << Describe(from.position) << " to "
                << to.name << " " << Describe(to.position);
        }
    }
}

TEST_P(OnlineMapLint, TheMinimapDiscLiesOnThePlayableArea) {
    if (!GetParam().minimap) GTEST_SKIP() << "the match draws no minimap on this map";
    const MinimapDisc disc = *GetParam().minimap;
    LoadedMap map(GetParam().mapId);
    PhysicsScene* physics = map.physics();
    Navigation* navigation = map.navigation();
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(navigation, nullptr);
    const std::vector<MapPoint> spawns = map.ChildPoints("ListSpawPos1");
    ASSERT_FALSE(spawns.empty());
    // The rim of the disc, every 22.5 degrees: walkable ground reachable from a
    // spawn point on the rim or, where a prop stands on it, at most a few metres inward.
    constexpr int kRimPoints = 16;
    constexpr float kInwardSearch = 3.0f;
    constexpr float kInwardStep = 0.25f;
    for (int i = 0; i < kRimPoints; ++i) {
        const float angle = 2 * 3.14159265f * static_cast<float>(i) / kRimPoints;
        // Points from the rim to the centre, which is why the rim is the centre minus radius times
        // this vector. On Map_20, with centre 0, 0 and radius 32, i = 0 gives the rim point (0, 0,
        // 32) and i = 4 gives about (32, 0, 0).
        const Vector3 inward{-std::sin(angle), 0, -std::cos(angle)};
        const Vector3 rim{disc.centerX - disc.radius * inward.x, 0, disc.centerZ - disc.radius * inward.z};
        SCOPED_TRACE("rim point " + Describe(rim));
        bool isReached = false;
        // Tries 13 depths, 0 to 3 in steps of 0.25, and stops at the first that works. The step is
        // exact in binary, so the last depth of 3 is not lost to rounding.
        for (float depth = 0; depth <= kInwardSearch && !isReached; depth += kInwardStep) {
            const Vector3 at = rim + inward * depth;
            // Every surface of the column is tried, because the top one may be a roof or crate
            // that cannot be reached while the floor below it can. One spawn point is enough as
            // the origin, since EveryPointReachesEveryOtherOverTheNavMesh ties the others to it.
            for (const Vector3& surface : SurfacesUnder(*physics, at.x, at.z, 100)) {
                const auto walkable = navigation->SamplePosition(surface, MapRules::kNavMeshDistance);
                if (walkable && IsComplete(*navigation, spawns.front().position, walkable->position))
                    isReached = true;
            }
        }
        EXPECT_TRUE(isReached) << "no ground reachable from " << spawns.front().name << " within "
                               << kInwardSearch << " of the minimap's rim";
    }
}

TEST_P(ZombieMapLint, HasWalkableRoomForTheZombieWaves) {
    LoadedMap map(GetParam().mapId);
    PhysicsScene* physics = map.physics();
    Navigation* navigation = map.navigation();
    GameObject* start = map.Root("PlayerStartPos");
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(start, nullptr);
    const Vector3 origin = start->transform().position();
    // Candidate spawn points on a grid around the start, kept when they stand on
    // the nav mesh, are reachable from the start and are spaced apart.
    constexpr float kReach = 60;
    const float step = MapRules::kZombieSpawnSpacing;
    std::vector<Vector3> spawns;
    // The grid runs from -60 to 60 in steps of 3 on both axes, so 41 * 41 = 1681 columns are
    // probed.
    for (float dx = -kReach; dx <= kReach; dx += step) {
        for (float dz = -kReach; dz <= kReach; dz += step) {
            const std::vector<Vector3> surfaces = SurfacesUnder(*physics, origin.x + dx, origin.z + dz, 100);
            if (surfaces.empty()) continue;
            // The ground, under whatever stands on it.
            const auto onMesh = navigation->SamplePosition(surfaces.back(), MapRules::kNavMeshDistance);
            // The path is asked to the point on the mesh, not to the surface hit, and that same
            // mesh point is what gets kept and counted.
            if (!onMesh || !IsComplete(*navigation, origin, onMesh->position)) continue;
            // Moving a candidate onto the mesh can shift it by up to 0.5, so two grid neighbours
            // may end up closer than 3 and the spacing has to be measured again. The 0.01 absorbs
            // rounding; without it neighbours exactly one step apart could be refused.
            const bool isSpaced = std::all_of(spawns.begin(), spawns.end(), [&](Vector3 other) {
                return (other - onMesh->position).Magnitude() >= step - 0.01f;
            });
            if (isSpaced) spawns.push_back(onMesh->position);
        }
    }
    EXPECT_GE(spawns.size(), std::size_t{MapRules::kZombieSpawnPoints})
        << "walkable points " << step << " m apart reachable from the player start";
}

TEST_P(MapLint, SolidsAreStaticSurfacesAndNothingElseSitsOnTheirLayers) {
    LoadedMap map(GetParam().mapId, false);
    for (GameObject* object : map.AllObjects()) {
        SCOPED_TRACE(object->name());
        const auto colliders = object->GetComponents<Collider>();
        if (!colliders.empty()) {
            EXPECT_EQ(object->layer(), kGroundLayer) << "a collider off the world solids' layer";
            // Together with EverySurfaceTagIsUsedBySomeMap this keeps kSurfaceTags equal to the
            // tags found on solids: a new tag on a solid must be added to the set, and a tag no
            // solid uses any more must leave it.
            EXPECT_TRUE(kSurfaceTags.count(object->tag()))
                << "tag '" << object->tag() << "' is no surface tag";
            EXPECT_EQ(object->GetComponentInParent<Rigidbody>(), nullptr) << "a solid must be static";
            const Vector3 scale = object->transform().lossyScale();
            // The comparison with 1 is exact and the scale includes that of the parents, so a
            // scaled parent fails its solid children too. A solid gets its dimensions from its
            // size fields.
            EXPECT_TRUE(scale.x == 1 && scale.y == 1 && scale.z == 1) << "collider sizes ignore scale";
            const auto* mesh = object->GetComponent<MeshRenderer>();
            ASSERT_NE(mesh, nullptr) << "a solid nobody can see";
            const CollisionShape& shape = colliders.front()->shape();
            if (shape.kind == CollisionShape::Kind::Box) {
                EXPECT_EQ(mesh->mesh, PrimitiveKind::Box);
                // The collider stores half sizes and the mesh full ones: half extents of (1, 2,
                // 0.5) need a mesh size of (2, 4, 1). The first collider is the one compared, and
                // only when it is a box.
                EXPECT_LT((mesh->size - shape.halfExtents * 2).Magnitude(), 1e-3f)
                    << "mesh and collider differ";
                EXPECT_LT((mesh->center - colliders.front()->center()).Magnitude(), 1e-3f);
            }
        } else {
            EXPECT_NE(object->layer(), kGroundLayer) << "on the world solids' layer without a collider";
        }
        EXPECT_NE(object->layer(), kHitVolumeLayer) << "maps hold no hit volumes";
        if (kActorTags.count(object->tag())) {
            EXPECT_NE(object->layer(), kGroundLayer);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapLint, ::testing::ValuesIn(MapRows()), RowName);
INSTANTIATE_TEST_SUITE_P(Maps, OnlineMapLint, ::testing::ValuesIn(RowsWhere([](const MapRow& row) {
                             return row.kind == MapKind::Online;
                         })),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Maps, ZombieMapLint, ::testing::ValuesIn(RowsWhere([](const MapRow& row) {
                             return row.kind == MapKind::Zombie;
                         })),
                         RowName);

TEST(MapContent, EveryMapTheGameLoadsHasARow) {
    std::vector<std::string> mapIds;
    for (const BattleMapInfo& map : BattleMaps::All()) mapIds.emplace_back(map.mapId);
    for (const char* mapId : ZombieMapIds()) mapIds.emplace_back(mapId);
    for (const std::string& mapId : mapIds) {
        // The check runs one way: an id the game loads needs a row, while a row for a map the game
        // does not load passes.
        const bool hasRow = std::any_of(MapRows().begin(), MapRows().end(),
                                        [&mapId](const MapRow& row) { return row.mapId == mapId; });
        EXPECT_TRUE(hasRow) << mapId << " is loaded by the game but not linted";
    }
}

TEST(MapContent, EverySurfaceTagIsUsedBySomeMap) {
    std::set<std::string> used;
    for (const MapRow& row : MapRows()) {
        LoadedMap map(row.mapId, false);
        for (GameObject* object : map.AllObjects()) {
            // Only tags of objects with a collider count, so a tag on mere decoration does not
            // keep an entry alive. The tags of all maps are pooled, and one map using a tag is
            // enough.
            if (object->GetComponent<Collider>()) used.insert(object->tag());
        }
    }
    for (const std::string& tag : kSurfaceTags) EXPECT_TRUE(used.count(tag)) << tag << " is used by no map";
}

}  // namespace
}  // namespace sf::test
