// The HUD's feedback rules as tables: where the blood arrow points, which cry a
// dying body gives and from how far, the name plate's text, bar and facing,
// where a world point lands on screen, and the players-met relations and
// outfit icons.
#include <gtest/gtest.h>

#include <cmath>

#include "match/BloodDirection.h"
#include "match/DeathVoice.h"
#include "match/PlayerInfor.h"
#include "match/PlayersMet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace sf {
namespace {

// Checks the feedback the HUD derives from positions, ids and names, mostly as tables of inputs
// with worked results. The blood arrow, death cry, screen point, relations and icon are plain
// function calls that return a value or nothing. The name plate is a component instead: its
// setters take effect at once, while its facing follows the camera when the engine steps a frame.
// Broken positions (NaN), empty names and missing ids are part of the tables, since each has a
// defined result.
TEST(BloodDirectionTest, AttackerAngleFromTheCameraPlusItsYawInZeroTo360) {
    struct Case {
        Vector3 attacker, camera;
        float yaw, expected;
    };
    const Case cases[] = {
        {{10, 0, 0}, {0, 0, 0}, 0, 0},        // along +x
        {{0, 0, 10}, {0, 0, 0}, 0, 90},       // along +z
        {{-10, 5, 0}, {0, 0, 0}, 0, 180},     // height plays no part
        {{0, 0, -10}, {0, 0, 0}, 0, 270},     // -90 wraps
        {{0, 0, 10}, {0, 0, 0}, 300, 30},     // 390 wraps
        {{5, 0, 5}, {5, 0, 0}, -180, 270},    // from a moved camera, negative yaw
        {{3, 0, 3}, {3, 0, 3}, 45, 45},       // the same spot: atan2(0, 0) is 0
    };
    // The angle is atan2 of the z and x offsets plus the yaw, brought into range. For the moved
    // camera the offset is (0, 5), so 90 - 180 = -90, which becomes 270.
    for (const Case& c : cases) {
        const float angle = BloodDirectionAngle(c.attacker, c.camera, c.yaw);
        EXPECT_NEAR(angle, c.expected, 1e-3f) << c.attacker.x << "," << c.attacker.z << " yaw " << c.yaw;
        // The range is checked apart from the value: -0.0005 would pass the tolerance around 0 and
        // still be outside it. 360 itself must come out as 0.
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 360);
    }
    EXPECT_EQ(BloodDirectionAngle({NAN, 0, 0}, {}, 0), 0) << "a broken position points nowhere odd";
}

TEST(DeathVoiceTest, OutfitPicksTheClipAndOnlyCriesWithin30Units) {
    // These stand for the random draw: given the number of clips, they return the first or last
    // index, so both ends of a list are reached.
    const auto first = [](std::size_t) { return std::size_t{0}; };
    const auto last = [](std::size_t count) { return count - 1; };
    struct Case {
        std::int32_t outfit;
        bool isFemale;
    };
    // The ids lie on both sides of the changes: 3105 and 3106, 3110 and 3111, 3203 and 3204. 3209
    // is female between two male neighbours, so the second group is not one unbroken run.
    const Case outfits[] = {{3101, false}, {3105, false}, {3106, true}, {3110, true}, {3111, false}, {3201, false},
                            {3203, false}, {3204, true},  {3207, true}, {3208, false}, {3209, true}, {3210, false}};
    for (const Case& c : outfits) {
        SCOPED_TRACE(c.outfit);
        EXPECT_EQ(DeathVoice::IsFemaleOutfit(c.outfit), c.isFemale);
        // Both draws give a female outfit the same clip, while a male one goes from clip 1 to clip
        // 6.
        EXPECT_EQ(DeathVoice::ClipFor({0, 0, 10}, {}, c.outfit, first),
                  c.isFemale ? "Death_Female_1" : "Death_Male_1");
        EXPECT_EQ(DeathVoice::ClipFor({0, 0, 10}, {}, c.outfit, last),
                  c.isFemale ? "Death_Female_1" : "Death_Male_6");
    }
    // Squared distance below 900: 29.99 cries, 30 does not; height counts.
    EXPECT_TRUE(DeathVoice::ClipFor({29.99f, 0, 0}, {}, 3101, first));
    EXPECT_FALSE(DeathVoice::ClipFor({30, 0, 0}, {}, 3101, first));
    // On the ground the squared distance is 800, which would cry; with the height it is 1200 and
    // stays silent.
    EXPECT_FALSE(DeathVoice::ClipFor({20, 20, 20}, {}, 3101, first));
    // Comparisons with NaN are false, so a broken position must fall on the silent side of the
    // range test.
    EXPECT_FALSE(DeathVoice::ClipFor({NAN, 0, 0}, {}, 3101, first));
}

TEST(PlayerInforTest, ColourNameBarAndFacing) {
    Engine engine;
    GameObject& holder = engine.CreateGameObject("NamePlate");
    auto* plate = holder.AddComponent<PlayerInfor>();
    EXPECT_TRUE(plate->isRed) << "red until told";
    plate->SetBlue();
    EXPECT_FALSE(plate->isRed);
    plate->SetRed();
    EXPECT_TRUE(plate->isRed);

    struct NameCase {
        std::string name, shown;
    };
    // Names are cut to 20 characters. The umlaut name has 24 characters of two bytes each in
    // UTF-8, so a cut at 20 bytes would leave 10 of them.
    const NameCase names[] = {{"Short", "Short"},
                              {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
                              {"ÄÖÜßÄÖÜßÄÖÜßÄÖÜßÄÖÜßÄÖÜß", "ÄÖÜßÄÖÜßÄÖÜßÄÖÜßÄÖÜß"},  // whole characters, not bytes
                              {"", ""}};
    for (const NameCase& c : names) {
        plate->SetPlayerName(c.name);
        EXPECT_EQ(plate->shownName(), c.shown);
    }

    struct BarCase {
        float v, fill;
    };
    // Values outside 0 to 1 are clamped to the nearer end, and NaN counts as empty.
    for (const BarCase c : {BarCase{1, 1}, BarCase{0.5f, 0.5f}, BarCase{0, 0}, BarCase{2, 1}, BarCase{-1, 0},
                            BarCase{NAN, 0}}) {
        plate->UpdateHPBar(c.v);
        EXPECT_FLOAT_EQ(plate->hpFill(), c.fill) << c.v;
        EXPECT_FLOAT_EQ(plate->barScale().x, c.fill * 0.5f);
        EXPECT_FLOAT_EQ(plate->barScale().y, 0.05f);
        // The bar shifts as it shrinks so that one edge stays put: half its width plus its centre
        // comes to 0.25 at any fill. At 0.5 the scale is 0.25 and the centre (0.5 - 0.25) * 0.5 =
        // 0.125; when full they are 0.5 and 0.
        EXPECT_FLOAT_EQ(plate->barPosition().x, (0.5f - c.fill * 0.5f) * 0.5f);
        EXPECT_FLOAT_EQ(plate->barPosition().y, 0.032f);
    }

    // Each frame the plate stands upright, its front toward the camera at its own height.
    GameObject& camera = engine.CreateGameObject("Camera");
    camera.transform().SetPosition({10, 30, 0});
    holder.transform().SetPosition({0, 2, 0});
    // The plate starts tilted, so the frame has to replace the whole rotation and not just add a
    // turn.
    holder.transform().SetRotation(Quaternion::Euler(40, 0, 25));
    plate->SetCameraTranform(&camera.transform());
    engine.StepFrame(0.02f);
    const Vector3 forward = holder.transform().forward();
    // The camera is 10 away along x and 28 higher; a forward of exactly +x shows that the height
    // was left out.
    EXPECT_NEAR(forward.x, 1, 1e-4f);
    EXPECT_NEAR(forward.y, 0, 1e-4f);
    EXPECT_NEAR(holder.transform().up().y, 1, 1e-4f);
}

// The camera starts unturned, looking along +z, so depth is the z distance and the expected points
// can be worked out by hand.
TEST(ScreenPointTest, ThePointAheadIsTheCentreAndPointsBehindDoNotShow) {
    Engine engine;
    GameObject& camera = engine.CreateGameObject("Camera");
    camera.transform().SetPosition({0, 1, 0});
    const Vector2 screen{1600, 900};
    // 60 degrees vertical: a point at depth 10 and height tan(30) * 10 sits on the top edge.
    const float edge = std::tan(30 * 0.0174532925f) * 10;
    struct Case {
        Vector3 world;
        std::optional<Vector2> expected;
    };
    // Screen y grows upward from the bottom edge, so the point at the top gives 900. The side edge
    // lies 16/9 further out because the field of view is vertical. Half of each to the left and
    // down gives 800 - 400 = 400 and 450 - 225 = 225. The last point is the camera's own position,
    // where the depth is 0 and there is nothing to divide by.
    const Case cases[] = {{{0, 1, 10}, Vector2{800, 450}},
                          {{0, 1 + edge, 10}, Vector2{800, 900}},
                          {{edge * 16 / 9, 1, 10}, Vector2{1600, 450}},
                          {{-edge * 16 / 9 / 2, 1 - edge / 2, 10}, Vector2{400, 225}},
                          {{0, 1, -10}, std::nullopt},
                          {{0, 1, 0}, std::nullopt}};
    for (const Case& c : cases) {
        const auto point = ScreenPoint(camera.transform(), 60, screen, c.world);
        // Presence is compared first, so the reads below never touch an empty result.
        ASSERT_EQ(point.has_value(), c.expected.has_value()) << c.world.x << "," << c.world.y << "," << c.world.z;
        if (!point) continue;
        EXPECT_NEAR(point->x, c.expected->x, 0.05f);
        EXPECT_NEAR(point->y, c.expected->y, 0.05f);
    }
    // Turned to face +x, a point on +x is the centre.
    camera.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    const auto turned = ScreenPoint(camera.transform(), 60, screen, {10, 1, 0});
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->x, 800, 0.05f);
}

TEST(PlayersMetTest, RelationsSkipTheUserAndOutfitsFallBack) {
    // An entry counts by its value, not by its presence: "gone" maps to false and comes out as
    // neither. "a" is in both maps, and friend wins over requested.
    const std::map<std::string, bool> friends{{"a", true}, {"gone", false}};
    const std::map<std::string, bool> requested{{"b", true}, {"a", true}};
    // The user's own id is dropped and the others keep the order of the list.
    EXPECT_EQ(PlayersMet::Relations({"a", "me", "b", "c", "gone"}, "me", friends, requested),
              (std::vector<PlayersMet::Entry>{{"a", PlayersMet::kFriend},
                                              {"b", PlayersMet::kRequested},
                                              {"c", PlayersMet::kNeither},
                                              {"gone", PlayersMet::kNeither}}));
    EXPECT_TRUE(PlayersMet::Relations({"me"}, "me", friends, requested).empty());

    struct Case {
        std::int32_t policer, gangster;
        std::size_t drawn;
        std::optional<std::string> icon;
    };
    // A draw of 0 prefers the police outfit and 1 the gangster one. An id of 0 or -1 counts as
    // unset and the other outfit is taken, so {3104, -1} shows 3104 although the draw chose the
    // gangster. With neither set there is no icon. Short ids are padded to three digits, so 7
    // becomes 007.
    const Case cases[] = {{3101, 3201, 0, "Char_Icons/Char_Icon_3101"}, {3101, 3201, 1, "Char_Icons/Char_Icon_3201"},
                          {0, 3205, 0, "Char_Icons/Char_Icon_3205"},    {3104, -1, 1, "Char_Icons/Char_Icon_3104"},
                          {0, 0, 0, std::nullopt},                      {7, 0, 0, "Char_Icons/Char_Icon_007"}};
    for (const Case& c : cases) {
        FriendInfoSimple record;
        record.policeId = c.policer;
        record.gangsterId = c.gangster;
        EXPECT_EQ(CharacterIconOf(record, c.drawn == 0), c.icon)
            << c.policer << "/" << c.gangster << " drew " << c.drawn;
    }
}

}  // namespace
}  // namespace sf
