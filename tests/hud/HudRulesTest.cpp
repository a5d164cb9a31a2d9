// The HUD's numbers as tables: the resolution each quality picks, the minimap
// calibration and dot arithmetic per map, the chat queue on a manual clock,
// the scope's field of view and sensitivity, and the ammo box rules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "match/AmmoCounters.h"
#include "match/ChatBox.h"
#include "match/DisplaySetup.h"
#include "match/MiniMap.h"
#include "match/SniperScope.h"

namespace sf {
namespace {

TEST(DisplaySetupTest, QualityPicksTheResolution) {
    struct Case {
        std::int32_t quality, width, height;
        DisplaySetup::Resolution expected;
    };
    // Quality 1 aims at 540 lines, 0 at 720, and 2 and 7 at 1080, with the width following the
    // screen's ratio: 2340 / 1080 * 720 = 1560, and 2960 / 1440 * 1080 = 2220. A screen that is
    // not above its target keeps its size, as 800 x 600 does. For 1334 x 750 the width is 960.48,
    // which rounds to 960.
    const Case cases[] = {
        {1, 2340, 1080, {1170, 540}},  {2, 2340, 1080, {2340, 1080}}, {0, 2340, 1080, {1560, 720}},
        {2, 2960, 1440, {2220, 1080}}, {0, 1280, 720, {1280, 720}},   {7, 2340, 1080, {2340, 1080}},
        {-1, 800, 600, {800, 600}},    {1, 1334, 750, {960, 540}},
        // 5 / 3 * 540 = 900 exactly; 2.5 * 540 = 1350; r * 540 = 1030.5 rounds to the even 1030.
        {1, 1000, 600, {900, 540}},    {1, 2500, 1000, {1350, 540}},   {1, 2061, 1080, {1030, 540}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplaySetup::ChooseResolution(c.quality, c.width, c.height), c.expected)
            << "quality " << c.quality << " on " << c.width << "x" << c.height;
}

TEST(DisplaySetupTest, RoundingTakesTheEvenNeighbourOnHalves) {
    // Ordinary rounding would turn 2.5 into 3 and 1030.5 into 1031; here both go down to the even
    // number, while 1.5 and 1031.5 go up to theirs. The last two values lie off the half and round
    // to the nearest.
    const std::pair<double, std::int32_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {1030.5, 1030},
                                                     {1031.5, 1032}, {2.49, 2}, {2.51, 3}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(DisplaySetup::RoundHalfEven(value), rounded) << value;
}

TEST(DisplaySetupTest, WideScreensScaleByHeight) {
    // The reference is 1334 x 750, a ratio of about 1.779. 1920 x 1080 is slightly narrower at
    // 1.778, so its width decides, while 2340 x 1080 at 2.167 is wider and its height decides. At
    // the reference size both ways give 1.
    EXPECT_FLOAT_EQ(DisplaySetup::ReferenceScale(1334, 750), 1.0f);
    EXPECT_FLOAT_EQ(DisplaySetup::ReferenceScale(2340, 1080), 750.0f / 1080);
    EXPECT_FLOAT_EQ(DisplaySetup::ReferenceScale(1920, 1080), 1334.0f / 1920);
    EXPECT_FALSE(DisplaySetup::ScalesByHeight(1920, 1080));
    EXPECT_TRUE(DisplaySetup::ScalesByHeight(2520, 1080));
}

TEST(MiniMapTest, EveryMapHasItsCalibrationAndOthersKeepTheDefaults) {
    struct Case {
        const char* mapId;
        float scale, centerX, centerY, radius;
    };
    const Case cases[] = {{"Map_04", 2.7073f, 36.51f, -17.35f, 31},   {"Map_06", 2.91192f, -11.33f, -48.61f, 29},
                          {"Map_08", 3.43576f, -65.63f, 68.3f, 24.5f}, {"Map_11", 2.8f, 1.01f, -11, 30},
                          {"Map_15", 3, -27.15f, 31.84f, 28},          {"Map_16", 2.8f, -13.2f, 12.2f, 30},
                          {"Map_20", 2.6f, 0, 0, 32},                  {"Map_21", 1.4f, -9.46f, 340.27f, 60},
                          {"Map_50", 2.1f, 7.72f, 3, 40}};
    for (const Case& c : cases) {
        const MiniMapCalibration calibration = MiniMap::CalibrationFor(c.mapId);
        EXPECT_EQ(calibration.picture, std::string("MiniMaps/Mini_") + c.mapId);
        EXPECT_FLOAT_EQ(calibration.MapScale, c.scale) << c.mapId;
        EXPECT_FLOAT_EQ(calibration.MapCenterX, c.centerX) << c.mapId;
        EXPECT_FLOAT_EQ(calibration.MapCenterY, c.centerY) << c.mapId;
        // The map stores the radius squared, so the table's plain radius is squared for the
        // comparison.
        MiniMap map;
        map.SetCalibration(calibration);
        EXPECT_FLOAT_EQ(map.MiniMapRadius2(), c.radius * c.radius) << c.mapId;
    }
    MiniMap map;
    map.SetCalibration(MiniMap::CalibrationFor("Map_08"));
    EXPECT_FLOAT_EQ(map.MiniMapRadius2(), 600.25f);
    // An id without a calibration is no error: it gets scale 3, radius 29 and no picture name.
    const MiniMapCalibration other = MiniMap::CalibrationFor("Map_Zombie_01");
    EXPECT_TRUE(other.picture.empty());
    EXPECT_FLOAT_EQ(other.MapScale, 3);
    EXPECT_FLOAT_EQ(other.MiniMapRadius, 29);
}

TEST(MiniMapTest, PictureFollowsThePlayerAndDotsSitOnTheRimOrInside) {
    MiniMap map;
    map.SetCalibration(MiniMap::CalibrationFor("Map_08"));  // scale 3.43576, centre (-65.63, 68.3), radius 24.5
    const float scale = 3.43576f;
    const Vector2 player{-60, 70};
    // The picture moves against the player, by the map centre minus the player, times the scale: x
    // = -5.63 * 3.43576, about -19.34, and y = -1.7 * 3.43576, about -5.84.
    const Vector2 picture = map.PicturePosition(player);
    EXPECT_NEAR(picture.x, (-65.63f + 60) * scale, 1e-3);
    EXPECT_NEAR(picture.y, (68.3f - 70) * scale, 1e-3);

    // 5 units east: an enemy is pushed out to the rim, a team mate stays.
    const Vector2 near{-55, 70};
    // The last argument marks a team mate. The enemy is drawn 24.5 units east although it stands 5
    // away, which gives x = 30.13 * scale, about 103.5; the mate keeps its true distance, 10.63 *
    // scale, about 36.5. An enemy's dot therefore tells the direction but not the distance.
    const Vector2 enemy = map.DotPosition(player, near, false);
    const Vector2 mate = map.DotPosition(player, near, true);
    EXPECT_NEAR(enemy.x, (-60 + 24.5f + 65.63f) * scale, 1e-3);
    EXPECT_NEAR(mate.x, (-60 + 5 + 65.63f) * scale, 1e-3);
    EXPECT_NEAR(enemy.y, mate.y, 1e-4);
    // A far team mate sits on the rim in its direction (3-4-5 triangle, 100 away).
    const Vector2 far = map.DotPosition(player, {-60 + 60, 70 + 80}, true);
    EXPECT_NEAR(far.x, (-60 + 24.5f * 0.6f + 65.63f) * scale, 1e-2);
    EXPECT_NEAR(far.y, (70 + 24.5f * 0.8f - 68.3f) * scale, 1e-2);
    // An enemy exactly on the player stays there.
    const Vector2 onTop = map.DotPosition(player, player, false);
    EXPECT_NEAR(onTop.x, (-60 + 65.63f) * scale, 1e-3);
    EXPECT_TRUE(std::isfinite(onTop.y));
}

TEST(MiniMapTest, DotsRefreshEvery70MillisecondsAndFreeGoneBodies) {
    MiniMap map;
    std::map<std::int32_t, Vector2> bodies;
    // Thirteen positions exist but only twelve bodies are added below, so the thirteenth is
    // refused for want of a dot and not for want of a position.
    for (std::int32_t id = 1; id <= 13; ++id) bodies[id * 1000] = {float(id), 0};
    for (std::int32_t id = 1; id <= 12; ++id) EXPECT_TRUE(map.AddBody(id * 1000, id % 2 == 0));
    EXPECT_FALSE(map.AddBody(13000, false)) << "a thirteenth body gets no dot";
    // An empty result tells Update that the body no longer exists, which is how its dot gets
    // freed.
    const auto locate = [&bodies](std::int32_t id) -> std::optional<Vector2> {
        const auto found = bodies.find(id);
        if (found == bodies.end()) return std::nullopt;
        return found->second;
    };
    // An added body holds its slot at once, but its dot stays parked until an Update places it.
    EXPECT_EQ(map.Dots()[0].position, MiniMap::kParked);
    // The first Update refreshes at once, although 0.016 s is below the interval.
    EXPECT_TRUE(map.Update(0.016f, {}, locate));
    EXPECT_NE(map.Dots()[0].position, MiniMap::kParked);
    // Not again before 0.07 s.
    bodies.erase(1000);
    // The body is gone already, but its slot keeps the id until the next refresh. The 0.05 s here
    // and the 0.03 s after it add up to 0.08, past the 0.07 limit.
    EXPECT_FALSE(map.Update(0.05f, {}, locate));
    EXPECT_EQ(map.Dots()[0].viewId, 1000);
    EXPECT_TRUE(map.Update(0.03f, {}, locate));
    EXPECT_EQ(map.Dots()[0].viewId, 0) << "a body destroyed without a death frees its dot";
    EXPECT_EQ(map.Dots()[0].position, MiniMap::kParked);
    // The freed slot is the first one taken again; a removed id parks its dot.
    EXPECT_EQ(map.AddBody(13000, false), std::optional<std::size_t>(0));
    // 5000 was the fifth body added, hence slot 4. Removal takes effect without waiting for an
    // Update.
    map.RemoveBody(5000);
    EXPECT_EQ(map.Dots()[4].viewId, 0);
    EXPECT_EQ(map.Dots()[4].position, MiniMap::kParked);
}

TEST(ChatBoxTest, FourLinesAtMostAndAQuietChatEmptiesOneLineEveryTwoSeconds) {
    ChatBox chat;
    // The start time sets the sweep grid: with 10.0 the sweeps fall on 12, 14, 16 and so on,
    // whenever lines arrive.
    chat.Start(10.0);
    for (int i = 1; i <= 4; ++i) chat.Add("line " + std::to_string(i), 10.0 + 0.1 * i);
    EXPECT_EQ(chat.Text(), "line 1\nline 2\nline 3\nline 4\n");
    chat.Add("line 5", 10.5);
    EXPECT_EQ(chat.Text(), "line 2\nline 3\nline 4\nline 5\n") << "a fifth line pushes the oldest out at once";

    // Sweeps at 12 (no line 3 s old yet), then 14, 16, 18, 20 drop one each.
    struct Step {
        double now;
        std::size_t lines;
    };
    // A line must be 3 s old and a sweep must be due. At 12 the oldest line, from 10.2, is only
    // 1.8 s old. At 13.9 it is old enough but has to wait for the sweep at 14. Sweeps on an empty
    // chat do nothing.
    const Step steps[] = {{12.0, 4}, {13.9, 4}, {14.0, 3}, {15.9, 3}, {16.0, 2},
                          {18.0, 1}, {20.0, 0}, {30.0, 0}};
    for (const Step& step : steps) {
        chat.Update(step.now);
        EXPECT_EQ(chat.Lines().size(), step.lines) << "at " << step.now;
    }
    // A frame that skips several sweeps still drops one line per sweep.
    chat.Add("a", 30.5);
    chat.Add("b", 30.6);
    // The sweep at 32 finds both lines too young, the one at 34 drops "a" and the one at 36 drops
    // "b", all within this single call.
    EXPECT_TRUE(chat.Update(40.0));
    EXPECT_EQ(chat.Text(), "");
}

TEST(SniperScopeTest, AccuracyGivesTheFieldOfView) {
    // The view narrows in a straight line from 30 degrees at accuracy 400 to 15 at 800 and is held
    // at those ends outside the range. For 500 it is 30 - 100 * 15 / 400 = 26.25.
    const std::pair<float, float> cases[] = {{400, 30}, {600, 22.5f}, {800, 15}, {1200, 15}, {200, 30}, {500, 26.25f}};
    for (const auto& [accuracy, fov] : cases) EXPECT_FLOAT_EQ(SniperScope::FieldOfView(1401, accuracy), fov) << accuracy;
    EXPECT_FLOAT_EQ(SniperScope::FieldOfView(0, 800), 30) << "no sniper rifle equipped";

    SniperScope scope;
    // Setting the sniper view does not zoom by itself: the camera keeps 60 degrees until Toggle.
    scope.SetSniperFieldOfView(SniperScope::FieldOfView(1401, 600));
    EXPECT_FLOAT_EQ(scope.CameraFieldOfView(), 60);
    scope.Toggle();
    EXPECT_FLOAT_EQ(scope.CameraFieldOfView(), 22.5f);
    scope.Toggle();
    EXPECT_FLOAT_EQ(scope.CameraFieldOfView(), 60);
    scope.Toggle();
    scope.Close();
    EXPECT_FALSE(scope.IsZoomed());

    // The first argument is a height and the second the setting: 720 / height * setting / 50. A
    // height of 540 therefore gives 1.333. With the last argument true, a setting of 150 gives
    // what 50 gives without it. A height of zero yields 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(SniperScope::Sensitivity(720, 50, false), 1.0f);
    EXPECT_FLOAT_EQ(SniperScope::Sensitivity(540, 50, false), 720.0f / 540);
    EXPECT_FLOAT_EQ(SniperScope::Sensitivity(720, 150, true), 1.0f);
    EXPECT_FLOAT_EQ(SniperScope::Sensitivity(0, 50, false), 0.0f);
}

TEST(AmmoCountersTest, CountersShowLeftAndTotalAndTheBoxShowsOncePerMatchToLowLevels) {
    AmmoCounters ammo;
    // The first argument is the weapon slot. Slots 1, 2 and 4 return a counter text, slots 0 and 3
    // an empty optional.
    EXPECT_EQ(ammo.UpdateBulletLeft(1, 20, 130, 5)->text, "20/130");
    EXPECT_EQ(ammo.UpdateBulletLeft(2, 6, 30, 5)->text, "6/30");
    EXPECT_EQ(ammo.UpdateBulletLeft(4, 5, 20, 5)->text, "5/20");
    EXPECT_FALSE(ammo.UpdateBulletLeft(3, 1, 1, 5)) << "melee has no counter";
    EXPECT_FALSE(ammo.UpdateBulletLeft(0, 1, 1, 5)) << "grenades have no counter";

    struct Case {
        std::int32_t level, left, total;
        bool isShown;
    };
    // The box needs a level below 3 with both the magazine and the reserve empty; each false row
    // breaks just one of these conditions.
    const Case cases[] = {{1, 0, 0, true}, {2, 0, 0, true}, {3, 0, 0, false}, {1, 1, 0, false}, {1, 0, 1, false}};
    for (const Case& c : cases) {
        // A new object per row, because a box shown in one row would block it in the next.
        AmmoCounters fresh;
        EXPECT_EQ(fresh.UpdateBulletLeft(1, c.left, c.total, c.level)->isShowAmmoBox, c.isShown)
            << "level " << c.level << " " << c.left << "/" << c.total;
    }
    // Only the rifle calls the box.
    AmmoCounters shotgun;
    EXPECT_FALSE(shotgun.UpdateBulletLeft(2, 0, 0, 1)->isShowAmmoBox);

    // Shown once; not again while it stands; used, it does not come back this match.
    AmmoCounters box;
    EXPECT_FALSE(box.UseAmmoBox()) << "no box, nothing to use";
    EXPECT_TRUE(box.UpdateBulletLeft(1, 0, 0, 1)->isShowAmmoBox);
    EXPECT_FALSE(box.UpdateBulletLeft(1, 0, 0, 1)->isShowAmmoBox);
    // Using the box refills the rifle and returns the new counter text, so the stored numbers and
    // the text agree.
    EXPECT_EQ(box.UseAmmoBox(), std::optional<std::string>("20/130"));
    EXPECT_EQ(box.Get(1)->left, 20);
    EXPECT_EQ(box.Get(1)->total, 130);
    EXPECT_FALSE(box.UseAmmoBox());
    // The rifle is empty again at level 1, so only the memory of the used box holds it back. Reset
    // clears that memory.
    EXPECT_FALSE(box.UpdateBulletLeft(1, 0, 0, 1)->isShowAmmoBox);
    box.Reset();
    EXPECT_TRUE(box.UpdateBulletLeft(1, 0, 0, 1)->isShowAmmoBox) << "a new match offers it again";
}

}  // namespace
}  // namespace sf
