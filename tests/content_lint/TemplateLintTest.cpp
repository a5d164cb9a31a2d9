// The content lint over every template of TemplateRows(): each path the code
// forms for a shipped id builds without an error; hit bodies carry exactly one
// body and one head volume on the hit layer and nothing else there; bullets,
// pickups and hand or blade detectors stay off the shot layers; animators and
// animations find their controllers, clips and bones; sounds are clips of the
// audio index; bodies stand on the ground with no part floating free; and the
// skins of the two teams look apart. A failure names the template and object.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "LoadedTemplate.h"
#include "TemplateRows.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationLibrary.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/Collider.h"

namespace sf::test {
namespace {

// Builds templates through LoadedTemplate and inspects the resulting object trees by name, tag,
// layer and component. RowsOf deals the rows out to the suites by kind, so one row can run in
// several: a FirstPersonGun goes through AnyTemplate, ShotThrough and Weapon. Two plain tests at
// the end look at the catalogue as a whole, first that the expected ids and paths are there, then
// that the skins differ. The suites share only constant tables and the set of sound names, which
// is read once; each test builds its template anew.
constexpr int kHitLayer = 9;
// Colliders on either this layer or the hit layer are what OnShotLayer reports, so a collider that
// shots should ignore must be on neither.
constexpr int kWorldLayer = 10;
// Parts of one model may stand this far apart and still count as joined.
constexpr float kJoinSlack = 0.02f;

// HitBody wants each of these 14 names exactly once in a body: a missing bone and a doubled one
// both fail. The hands are not listed; HoldsWhatItsControllerLooksUp checks those it needs.
const char* const kHumanoidBones[] = {"Hips",       "Spine",      "Chest",      "Head",       "UpperArm.L",
                                      "LowerArm.L", "UpperArm.R", "LowerArm.R", "UpperLeg.L", "LowerLeg.L",
                                      "Foot.L",     "UpperLeg.R", "LowerLeg.R", "Foot.R"};

// The clips each legacy animation owner plays, by its clip set.
const std::map<std::string, std::vector<std::string>> kClipsPlayed = {
    {"Animation/Weapons/Gun", {"Idle", "Fire", "Reload", "Ready"}},
    {"Animation/Weapons/Sniper", {"Idle", "Fire", "Reload", "Ready"}},
    {"Animation/Weapons/Melee", {"Idle", "Fire", "Ready"}},
    {"Animation/Weapons/Grenade", {"Idle", "Fire", "Ready"}},
    {"Animation/Chicken", {"Idle_1", "Idle_2", "Eat", "Walk"}},
};

std::string RowName(const ::testing::TestParamInfo<TemplateRow>& info) {
    std::string name = info.param.path;
    // GoogleTest allows only letters, digits and underscores in a name, so
    // "TPSWeapons/weapon_tps_1101" becomes "TPSWeapons_weapon_tps_1101". Two paths that differ
    // only in such characters would end up with the same name, which GoogleTest refuses. The cast
    // is needed because isalnum is undefined for negative char values.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Returns copies in the order of the table. A kind that no suite names here is covered by
// AnyTemplate alone.
std::vector<TemplateRow> RowsOf(std::initializer_list<TemplateKind> kinds) {
    std::vector<TemplateRow> rows;
    for (const TemplateRow& row : TemplateRows()) {
        if (std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end()) rows.push_back(row);
    }
    return rows;
}

bool OnShotLayer(const GameObject& object) {
    return object.layer() == kHitLayer || object.layer() == kWorldLayer;
}

const std::set<std::string>& SoundClips() {
    static const std::set<std::string> clips = [] {
        std::set<std::string> names;
        std::ifstream file(std::string(SQUADFALL_DATA_DIR) + "/Audio/index.json");
        // With exceptions turned off, a missing or malformed file gives a discarded value that is
        // not an object, and the set stays empty. SoundsAreClipsOfTheAudioIndex asserts that the
        // set is not empty, so the failure then names the index instead of every sound.
        const nlohmann::json index = nlohmann::json::parse(file, nullptr, false);
        if (index.is_object() && index.contains("clips")) {
            for (const auto& [name, entry] : index["clips"].items()) names.insert(name);
        }
        return names;
    }();
    return clips;
}

class AnyTemplate : public ::testing::TestWithParam<TemplateRow> {};

TEST_P(AnyTemplate, BuildsWithoutAnError) {
    const LoadedTemplate loaded(GetParam().path);
    ASSERT_NE(loaded.root(), nullptr);
    for (const std::string& error : loaded.errors()) ADD_FAILURE() << error;
}

TEST_P(AnyTemplate, AnimatorsAndAnimationsFindTheirClipsAndBones) {
    LoadedTemplate loaded(GetParam().path);
    ASSERT_NE(loaded.root(), nullptr);
    // Searches the tree below the owner with an explicit stack. The owner's own name is not
    // compared, and depth does not matter: a bone counts wherever it hangs below the owner.
    const auto hasDescendant = [](const GameObject& owner, const std::string& name) {
        std::vector<const Transform*> open{&owner.transform()};
        while (!open.empty()) {
            const Transform* at = open.back();
            open.pop_back();
            for (std::size_t i = 0; i < at->childCount(); ++i) {
                if (at->GetChild(i)->gameObject().name() == name) return true;
                open.push_back(at->GetChild(i));
            }
        }
        return false;
    };
    for (GameObject* object : loaded.AllObjects()) {
        if (auto* animator = object->GetComponent<Animator>()) {
            const AnimatorControllerData* controller = animator->controllerData();
            ASSERT_NE(controller, nullptr) << object->name() << ": its controller did not load";
            for (const AnimatorLayerData& layer : controller->layers) {
                for (const auto& [name, state] : layer.states) {
                    // Every state must have a clip, whether or not a transition leads to it. The
                    // assert comes first because the next loop reads the clip's tracks.
                    ASSERT_NE(state.clip, nullptr)
                        << controller->path << ": state " << name << " has no clip";
                    // Tracks name their bone by text, so a renamed bone breaks the link without a
                    // build error; this search is what reveals it.
                    for (const BoneTrack& track : state.clip->tracks)
                        EXPECT_TRUE(hasDescendant(*object, track.bone))
                            << object->name() << ": no bone \"" << track.bone << "\" for clip "
                            << state.clip->name;
                }
            }
        }
        if (auto* animation = object->GetComponent<Animation>()) {
            // A clip set that is not in kClipsPlayed fails at once, so a new set has to be entered
            // there with the clips its owner plays. Without the assert the loop below would read
            // past the end of the map.
            const auto played = kClipsPlayed.find(animation->clipSet);
            ASSERT_NE(played, kClipsPlayed.end()) << object->name() << ": clip set \"" << animation->clipSet
                                                  << "\" is not one the lint knows the clips of";
            for (const std::string& clip : played->second)
                EXPECT_TRUE(animation->HasClip(clip)) << object->name() << ": no clip " << clip;
            const ClipSet* set =
                AnimationLibrary::Shared().ClipSetAt(loaded.engine().resources(), animation->clipSet);
            ASSERT_NE(set, nullptr);
            // Bones are gathered from every clip of the set, not only from those listed as played.
            // The set holds each name once, so a missing bone is reported once and not once per
            // clip.
            std::set<std::string> bones;
            for (const auto& [name, clip] : *set) {
                for (const BoneTrack& track : clip->tracks) bones.insert(track.bone);
            }
            // A weapon that has no magazine (a blade, a grenade) leaves that bone still.
            for (const std::string& bone : bones) {
                if (bone == "Magazine") continue;
                EXPECT_TRUE(hasDescendant(*object, bone)) << object->name() << ": no bone \"" << bone << "\"";
            }
        }
    }
}

TEST_P(AnyTemplate, SoundsAreClipsOfTheAudioIndex) {
    const LoadedTemplate loaded(GetParam().path);
    ASSERT_FALSE(SoundClips().empty()) << "data/Audio/index.json lists no clips";
    for (GameObject* object : loaded.AllObjects()) {
        for (AudioSource* source : object->GetComponents<AudioSource>()) {
            // A source with no clip passes; only a name that is set has to be in the index.
            EXPECT_TRUE(source->clip.IsEmpty() || SoundClips().contains(source->clip.name))
                << object->name() << ": sound \"" << source->clip.name << "\" is not in the audio index";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, AnyTemplate, ::testing::ValuesIn(TemplateRows()), RowName);

// ---- hit bodies

class HitBody : public ::testing::TestWithParam<TemplateRow> {};

TEST_P(HitBody, HasOneBodyAndOneHeadOnTheHitLayerAndNothingElseThere) {
    const LoadedTemplate loaded(GetParam().path);
    ASSERT_NE(loaded.root(), nullptr);
    const std::vector<GameObject*> bodies = loaded.Named("EnemyBody");
    // The assert covers both directions: none would leave bodies[0] without an object, and two
    // would make the lookup by name ambiguous.
    ASSERT_EQ(bodies.size(), 1u) << "one \"EnemyBody\" is what blasts measure their distance to";
    EXPECT_EQ(bodies[0]->tag(), "Enemy");
    EXPECT_EQ(bodies[0]->layer(), kHitLayer);
    EXPECT_NE(bodies[0]->GetComponent<Collider>(), nullptr);
    const std::vector<GameObject*> heads = loaded.Tagged("EnemyHead");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0]->layer(), kHitLayer);
    EXPECT_NE(heads[0]->GetComponent<Collider>(), nullptr);
    EXPECT_TRUE(IsBelow(*heads[0], "Head")) << "the head volume must turn and duck with the head bone";
    // With the tag check on EnemyBody above, a count of one means that no other object of the
    // template carries the tag "Enemy".
    EXPECT_EQ(loaded.Tagged("Enemy").size(), 1u);
    for (GameObject* object : loaded.AllObjects()) {
        // Only objects with a collider are judged here; one without a collider may be on either
        // layer.
        if (object == bodies[0] || object == heads[0] || !object->GetComponent<Collider>()) continue;
        EXPECT_FALSE(OnShotLayer(*object)) << object->name() << ": a collider on a shot layer";
    }
}

TEST_P(HitBody, HasEachBoneOnceAndStandsOnTheGroundInOnePiece) {
    const LoadedTemplate loaded(GetParam().path);
    ASSERT_NE(loaded.root(), nullptr);
    for (const char* bone : kHumanoidBones) EXPECT_EQ(loaded.Named(bone).size(), 1u) << bone;
    const auto boxes = loaded.RendererBoxes();
    ASSERT_FALSE(boxes.empty());
    // Starts beyond any real height, so that the first box replaces both values; the assert above
    // makes sure there is one.
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& [object, box] : boxes) {
        lowest = std::min(lowest, box.min.y);
        highest = std::max(highest, box.max.y);
        // A part is joined when its box, with a slack of 0.02, touches the box of at least one
        // other object. A body made of a single box therefore fails, unlike in the Weapon suite.
        // The captures are spelled out because names from a structured binding cannot be captured
        // by default in C++17.
        const bool joined =
            std::any_of(boxes.begin(), boxes.end(), [&, object = object, &box = box](const auto& other) {
                return other.first != object && box.Touches(other.second, kJoinSlack);
            });
        EXPECT_TRUE(joined) << object->name() << " floats free of the rest of the body";
    }
    // The lowest point may be up to 0.03 above or below the origin. Together with the next two
    // checks this sets the height between 1.6 and 2.0, around the 1.8 of MapRules::kPlayerHeight.
    EXPECT_NEAR(lowest, 0.0f, 0.03f) << "the feet must stand on the body's origin";
    EXPECT_GT(highest, 1.6f);
    EXPECT_LT(highest, 2.0f);
}

TEST_P(HitBody, HoldsWhatItsControllerLooksUp) {
    const LoadedTemplate loaded(GetParam().path);
    ASSERT_NE(loaded.root(), nullptr);
    // The suite is instantiated with two kinds. Bodies of kind HitBody are finished at the return,
    // so everything after it applies to zombies.
    if (GetParam().kind == TemplateKind::HitBody) {
        EXPECT_EQ(loaded.Named("NamePlate").size(), 1u);
        const std::vector<GameObject*> holders = loaded.Named("WeaponPos");
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_TRUE(IsBelow(*holders[0], "Hand.R"));
        EXPECT_EQ(loaded.Named("GrenadeMesh").size(), 1u);
        return;
    }
    // Each detector must hang below the hand of its own side, so swapped detectors fail even
    // though both names exist.
    for (const auto& [name, hand] :
         {std::pair{"EnemyAttackLeft", "Hand.L"}, std::pair{"EnemyAttackRight", "Hand.R"}}) {
        const std::vector<GameObject*> detectors = loaded.Named(name);
        ASSERT_EQ(detectors.size(), 1u) << name;
        EXPECT_TRUE(IsBelow(*detectors[0], hand)) << name;
        const auto* collider = detectors[0]->GetComponent<Collider>();
        ASSERT_NE(collider, nullptr) << name;
        // A trigger reports contact without pushing, so the hand can pass into a player. Being off
        // the shot layers is a separate demand, checked on the next line.
        EXPECT_TRUE(collider->isTrigger()) << name;
        EXPECT_FALSE(OnShotLayer(*detectors[0])) << name << ": shots must pass through the hands";
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, HitBody,
                         ::testing::ValuesIn(RowsOf({TemplateKind::HitBody, TemplateKind::Zombie})), RowName);

// ---- what must stay off the shot layers, and the weapons' points

class ShotThrough : public ::testing::TestWithParam<TemplateRow> {};

TEST_P(ShotThrough, CollidersStayOffTheShotLayers) {
    const LoadedTemplate loaded(GetParam().path);
    ASSERT_NE(loaded.root(), nullptr);
    // Counts the objects that have a collider, not the colliders: two on one object add one.
    int colliders = 0;
    for (GameObject* object : loaded.AllObjects()) {
        const auto* collider = object->GetComponent<Collider>();
        if (!collider) continue;
        ++colliders;
        EXPECT_FALSE(OnShotLayer(*object)) << object->name() << " is on layer " << object->layer();
        // Pickups and bullets must only report what they touch. Thrown objects are left out of
        // this rule and may have a solid collider.
        if (GetParam().kind == TemplateKind::Pickup || GetParam().kind == TemplateKind::Bullet) {
            EXPECT_TRUE(collider->isTrigger()) << object->name() << ": must be a trigger";
        }
    }
    // A pickup needs exactly one object with a collider, and its tag must be on the root. Bullets
    // and thrown objects need at least one; the remaining kinds pass without any.
    if (GetParam().kind == TemplateKind::Pickup) {
        EXPECT_EQ(colliders, 1);
        const std::string& tag = loaded.root()->tag();
        EXPECT_TRUE(tag == "Item" || tag == "ItemBullet") << tag;
    }
    if (GetParam().kind == TemplateKind::Bullet || GetParam().kind == TemplateKind::Thrown) {
        EXPECT_GE(colliders, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Things, ShotThrough,
    ::testing::ValuesIn(RowsOf({TemplateKind::Bullet, TemplateKind::Pickup, TemplateKind::Thrown,
                                TemplateKind::Effect, TemplateKind::FirstPersonGun,
                                TemplateKind::FirstPersonMelee, TemplateKind::FirstPersonThrow,
                                TemplateKind::ThirdPersonGun, TemplateKind::Model, TemplateKind::Player})),
    RowName);

class Weapon : public ::testing::TestWithParam<TemplateRow> {};

TEST_P(Weapon, HasItsPointsAndIsOnePiece) {
    const LoadedTemplate loaded(GetParam().path);
    ASSERT_NE(loaded.root(), nullptr);
    const TemplateKind kind = GetParam().kind;
    // Guns of both views need the same three points. The other kinds in this suite skip this block
    // and are still checked for "Body" and for loose parts.
    if (kind == TemplateKind::FirstPersonGun || kind == TemplateKind::ThirdPersonGun) {
        const std::vector<GameObject*> muzzles = loaded.Named("Muzzle");
        ASSERT_EQ(muzzles.size(), 1u);
        EXPECT_EQ(loaded.Named("ShellPos").size(), 1u);
        const std::vector<GameObject*> flashes = loaded.Named("MuzzleFlash");
        ASSERT_EQ(flashes.size(), 1u);
        // The flash has to be saved switched off, or it would be visible as soon as the weapon
        // appears. The count above therefore relies on Named finding inactive objects too.
        EXPECT_FALSE(flashes[0]->activeSelf()) << "the flash shows only while firing";
        EXPECT_TRUE(IsBelow(*flashes[0], "Muzzle"));
    }
    if (kind == TemplateKind::FirstPersonMelee) {
        const std::vector<GameObject*> detectors = loaded.Named("MeleeAttack");
        ASSERT_EQ(detectors.size(), 1u);
        const auto* collider = detectors[0]->GetComponent<Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->isTrigger());
        EXPECT_EQ(loaded.Named("effBloodPos").size(), 1u);
    }
    EXPECT_EQ(loaded.Named("Body").size(), 1u) << "the animated model bone";
    const auto boxes = loaded.RendererBoxes();
    ASSERT_FALSE(boxes.empty());
    for (const auto& [object, box] : boxes) {
        // A model made of a single box has nothing to touch and passes; with two or more, each
        // needs a neighbour within 0.02.
        const bool joined =
            boxes.size() == 1 ||
            std::any_of(boxes.begin(), boxes.end(), [&, object = object, &box = box](const auto& other) {
                return other.first != object && box.Touches(other.second, kJoinSlack);
            });
        EXPECT_TRUE(joined) << object->name() << " floats free of the rest of the model";
    }
}

INSTANTIATE_TEST_SUITE_P(Weapons, Weapon,
                         ::testing::ValuesIn(RowsOf({TemplateKind::FirstPersonGun,
                                                     TemplateKind::FirstPersonMelee,
                                                     TemplateKind::FirstPersonThrow,
                                                     TemplateKind::ThirdPersonGun, TemplateKind::Model})),
                         RowName);

// ---- the table itself and the skins taken together

TEST(TemplateRows, CoverTheCatalogue) {
    const std::vector<int> ids = CatalogueIds();
    // An unreadable catalogue would leave the lint checking nothing.
    ASSERT_GT(ids.size(), 40u);
    // A sample of ids that must be present, so a catalogue that is long enough but has lost one of
    // these still fails.
    for (const int id : {1101, 1201, 1301, 1401, 2101, 2201, 3101, 3210})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    // The defaults a remote body substitutes for ids it does not know.
    for (const char* path :
         {"TPSWeapons/weapon_tps_1101", "TPSWeapons/weapon_tps_1201", "TPSWeapons/weapon_tps_1304",
          "TPSWeapons/weapon_tps_1401", "ProfilePlayer_3101"}) {
        // The path must match a row exactly, which puts these defaults through AnyTemplate as
        // well.
        EXPECT_TRUE(std::any_of(TemplateRows().begin(), TemplateRows().end(), [&](const TemplateRow& row) {
            return row.path == path;
        })) << path;
    }
}

struct SkinLook {
    // A multiset keeps repeats, so two skins also differ when one has an extra part with the same
    // name and colour.
    std::multiset<std::string> colours;  // every part's colour, quantised
    Color top;                           // the chest's colour
};

SkinLook LookOf(const std::string& path) {
    const LoadedTemplate loaded(path);
    SkinLook look;
    for (GameObject* object : loaded.AllObjects()) {
        const auto* renderer = object->GetComponent<MeshRenderer>();
        if (!renderer) continue;
        const Color c = renderer->material.color;
        // Each channel is cut down to a whole number of fifteenths: 0.50 and 0.52 both become 7,
        // while 0.54 becomes 8. Small differences therefore mostly vanish, though two close values
        // on either side of a step still count as different. The object's name is added so that
        // the same colours on other parts make another look.
        look.colours.insert(std::to_string(static_cast<int>(c.r * 15)) + "," +
                            std::to_string(static_cast<int>(c.g * 15)) + "," +
                            std::to_string(static_cast<int>(c.b * 15)) + "@" + object->name());
        if (object->name() == "Chest") look.top = c;
    }
    return look;
}

TEST(Skins, EverySkinLooksDifferentAndTheTeamsApart) {
    std::map<int, SkinLook> looks;
    for (const int id : CatalogueIds()) {
        // Integer division picks the two skin ranges: 3101 / 100 is 31 for team 1 and 3210 / 100
        // is 32 for team 2. Every other id is passed over.
        if (id / 100 == 31 || id / 100 == 32) looks[id] = LookOf("Prefabs/Characters/tps_" + FourDigits(id));
    }
    // The division by 10 further down gives a mean only with ten skins per team, so adding or
    // removing skins means changing both numbers.
    ASSERT_EQ(looks.size(), 20u);
    for (auto a = looks.begin(); a != looks.end(); ++a) {
        // Starting after a compares each pair once, 20 * 19 / 2 = 190 in all.
        for (auto b = std::next(a); b != looks.end(); ++b)
            EXPECT_NE(a->second.colours, b->second.colours)
                << a->first << " and " << b->first << " look the same";
    }
    // Team 1 dresses cool (blue over red), team 2 warm: compare the teams' mean tops.
    float coolness[2] = {0, 0};
    // The index is 0 for ids of 31xx and 1 for 32xx. A chest with red 0.2 and blue 0.6 adds (0.6 -
    // 0.2) / 10 = 0.04 to its team; green plays no part.
    for (const auto& [id, look] : looks) coolness[id / 100 - 31] += (look.top.b - look.top.r) / 10.0f;
    // Only the gap between the two means counts: 0.1 against -0.1 gives 0.2 and passes. A single
    // warm skin in team 1 is allowed as long as the mean holds.
    EXPECT_GT(coolness[0] - coolness[1], 0.15f) << "team 1 " << coolness[0] << ", team 2 " << coolness[1];
}

}  // namespace
}  // namespace sf::test
