// Firearms in a scene built in code: a shooter, target bodies with body and
// head colliders on layer 9, boxes, and catalogue records for the weapons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "CombatScene.h"
#include "combat/FPSPlayerController.h"
#include "combat/FirearmBehaviour.h"
#include "combat/OfflineTarget.h"
#include "platform/animation/Animation.h"
#include "platform/physics/Collider.h"
#include "session/ItemDataReader.h"

namespace sf::test {
namespace {

constexpr std::int32_t kShooterId = 1001;
constexpr std::int32_t kVictimId = 2001;
constexpr std::int32_t kRifle = 1101, kShortGun = 1201, kSniper = 1401;
constexpr float kFrame = 1.0f / 32;  // exact in binary, so fire-rate counts are exact
// Bodies stand at y 0 and shots fly level along +z, so the shooter's height alone chooses whether
// a ray meets the body collider or the head collider.
constexpr float kBodyHeight = 0.8f, kHeadHeight = 1.75f;

// Six integers in a row are easy to swap. fireRate is in shots per minute, so 480 gives 60 / 480 =
// 0.125 s between shots; capacity is the reserve and magazine is what one filling holds.
Item Record(std::int32_t id, std::int32_t damage, std::int32_t accuracy, std::int32_t fireRate,
            std::int32_t capacity, std::int32_t magazine) {
    Item item;
    item.Id = id;
    item.Level = 1;
    item.Damage = damage;
    item.Accuracy = accuracy;
    item.FireRate = fireRate;
    item.Capacity = capacity;
    item.BulletNumber = magazine;
    return item;
}

// Stands in for an offline enemy and records each hit as amount and type. It leaves hp alone, so a
// test can count the hits and compare their exact values.
struct Zombie : Component, OfflineTarget {
    void GetHit(std::int32_t amount, std::int32_t type) override { hits.push_back({amount, type}); }
    std::int32_t Hp() const override { return hp; }
    std::int32_t hp = 300;
    std::vector<std::pair<std::int32_t, std::int32_t>> hits;
};

class FirearmTest : public ::testing::Test {
protected:
    // Fills the catalogue before any weapon exists, because a weapon looks up its record while it
    // is being armed. The last three records are there to be refused. User level 5 leaves spread
    // on; tests that need a straight shot lower it to 1.
    FirearmTest() {
        scene.match.localPlayerId = kShooterId;
        scene.catalogue.Add(Record(kRifle, 40, 200, 480, 10, 30));   // a shot every 0.125 s
        scene.catalogue.Add(Record(kShortGun, 25, 200, 60, 12, 6));  // one per second
        scene.catalogue.Add(Record(kSniper, 100, 200, 120, 10, 5));
        scene.catalogue.Add(Record(1102, 40, 200, 480, 10, 0));  // no magazine
        scene.catalogue.Add(Record(1103, 40, 200, 480, 10, -5));
        scene.catalogue.Add(Record(1104, 40, 200, 0, 10, 30));  // no fire rate
        scene.profile.userLevel = 5;

        shooterObject = &scene.engine.CreateGameObject("Shooter");
        shooter = shooterObject->AddComponent<FPSPlayerController>();
        shooter->SetHpMax(100);
        shooter->SetPlayerId(kShooterId);
        scene.network.SetMine(kShooterId, true);
        scene.engine.StepFrame(kFrame);
    }

    // A weapon in the shooter's hand; its muzzle and the camera share its pose.
    template <class Weapon, class... Args>
    Weapon& Arm(Args... args) {
        GameObject& holder = scene.engine.CreateGameObject("Weapon");
        holder.transform().SetParent(&shooterObject->transform(), false);
        Weapon* weapon = holder.AddComponent<Weapon>(args...);
        // The holder itself is the muzzle, so a shot starts exactly where AimFrom puts the
        // shooter.
        weapon->firePos = &holder.transform();
        weapon->scriptPlayer = shooter;
        weapon->scriptPlayerOffline = shooter;
        weapon->soundEffect = holder.AddComponent<AudioSource>();
        weapon->fireEffect = {"fire"};
        weapon->emptyBulletEffect = {"empty"};
        weapon->reloadEffect = {"reload"};
        weapon->ani = holder.AddComponent<Animation>();
        for (const char* clip : {"Idle", "Fire", "Reload", "Ready"}) weapon->ani->AddClip({clip, 0.5f});
        // The camera rides the shooter with the weapon's pose; it outlives the weapons a test
        // destroys, since a shot's camera kick is still running then.
        if (!cameraMount) {
            cameraMount = &scene.engine.CreateGameObject("PlayerCamera").transform();
            cameraMount->SetParent(&shooterObject->transform(), false);
        }
        shooter->playerCamera = cameraMount;
        return *weapon;
    }

    // The weapon and the camera hang below the shooter, so moving it moves the muzzle and the aim
    // together.
    void AimFrom(Vector3 position) { shooterObject->transform().SetPosition(position); }

    // Fires as soon as the weapon lets it, ignoring its timers.
    void FireNow(FirearmBehaviour& weapon) {
        // These fields are what would hold back a shot: the wait between shots, the reload lock
        // and an empty magazine. Raising bulletLeft to at least 1 lets a loop of 400 shots run on
        // a 30-round magazine without a reload.
        weapon.timeToFire = 0;
        weapon.isReady = true;
        weapon.bulletLeft = std::max(weapon.bulletLeft, 1);
        weapon.Fire();
    }

    std::vector<SentCall> Sent(const char* name) const { return scene.network.SentNamed(name); }

    // The widest yaw and pitch, in degrees from +z, over `shots` shots fired straight ahead.
    // The spread alone: without a camera the player aims from its body, which shares the
    // camera's pose here, and no camera kick turns the aim between shots.
    std::pair<float, float> WidestSpread(FirearmBehaviour& weapon, int shots) {
        // Drops earlier shots, so that the maxima below cover this call's shots alone.
        scene.network.ClearSent();
        Transform* const camera = std::exchange(shooter->playerCamera, nullptr);
        for (int i = 0; i < shots; ++i) FireNow(weapon);
        // Put back before returning, so later shots in the same test aim through the camera again.
        shooter->playerCamera = camera;
        float yaw = 0, pitch = 0;
        for (const SentCall& call : Sent(kPunFireCall)) {
            const Vector3 direction = call.args[1].AsVector3();
            // atan2 of x over z is 0 straight ahead along +z, and fabs folds left and right
            // together, so a result of 1 means a cone of one degree to either side.
            yaw = std::max(yaw, std::fabs(std::atan2(direction.x, direction.z) * kRadiansToDegrees));
            // Rounding can leave y of a unit vector slightly beyond 1, where asin gives NaN.
            // std::max would then keep the old pitch and hide that shot, hence the clamp.
            pitch = std::max(pitch,
                             std::fabs(std::asin(std::clamp(direction.y, -1.0f, 1.0f)) * kRadiansToDegrees));
        }
        return {yaw, pitch};
    }

    CombatScene scene;
    GameObject* shooterObject = nullptr;
    Transform* cameraMount = nullptr;
    FPSPlayerController* shooter = nullptr;
};

TEST_F(FirearmTest, CatalogueStatsArmTheWeapon) {
    GunController& gun = Arm<GunController>(kRifle, 1);
    EXPECT_TRUE(gun.HasStats());
    EXPECT_EQ(gun.damage, 40);
    EXPECT_EQ(gun.accuracy, 200);
    EXPECT_EQ(gun.bulletMax, 30);
    EXPECT_EQ(gun.bulletLeft, 30);
    EXPECT_EQ(gun.bulletCapacity, 10);
    EXPECT_EQ(gun.bulletCapacityTotal, 10);
    // 60 seconds / 480 shots = 0.125 s: the weapon stores the interval, not the record's rate.
    EXPECT_FLOAT_EQ(gun.fireRate, 0.125f);
}

TEST_F(FirearmTest, ShippedCatalogueArmsEveryFirearmAtItsOwnedLevel) {
    const ItemCatalogue shipped = LoadItemInfo(DefaultItemDataFile());
    CatalogueCombatProfile profile(shipped);
    // Puts the profile built on the shipped catalogue in place for the weapons armed below, so
    // they do not read the scene's small test catalogue.
    ScopedService<CombatProfile> service(&profile);
    for (const ItemKind kind : {ItemKind::Rifle, ItemKind::ShortGun, ItemKind::Sniper}) {
        const std::vector<std::int32_t> ids = shipped.GetItemIdsOfKind(kind);
        // An empty list would skip the inner loop and let the test pass without checking a single
        // weapon.
        ASSERT_FALSE(ids.empty());
        for (const std::int32_t id : ids) {
            // Has to be set before Arm, since the weapon picks its record by the owned level when
            // it is armed.
            profile.ownedLevels[id] = shipped.GetMaxLevel(id);
            GunController& gun = Arm<GunController>(id, 1);
            const Item record = shipped.GetItemInfo(id, shipped.GetMaxLevel(id));
            ASSERT_TRUE(gun.HasStats()) << id;
            EXPECT_EQ(gun.damage, record.Damage) << id;
            EXPECT_EQ(gun.bulletMax, record.BulletNumber) << id;
            EXPECT_EQ(gun.bulletCapacity, record.Capacity) << id;
            EXPECT_FLOAT_EQ(gun.fireRate, 60.0f / record.FireRate) << id;
            scene.engine.Destroy(gun.gameObject());
        }
    }
}

// Id 1199 has no record; the others have a magazine of 0, a magazine of -5 and a fire rate of 0,
// which would put a zero under 60 / rate. Each is refused with one log line, and neither a press,
// held fire nor a reload gets a shot out.
TEST_F(FirearmTest, BadWeaponsAreRefusedAndNeverFire) {
    for (const std::int32_t id : {1199, 1102, 1103, 1104}) {
        LogCapture capture;
        GunController& gun = Arm<GunController>(id, 1);
        EXPECT_FALSE(gun.HasStats()) << id;
        EXPECT_EQ(capture.Errors().size(), 1u) << id;
        gun.Fire();
        gun.isShooting = true;
        scene.engine.RunFor(0.5f, kFrame);
        gun.Reload();
        EXPECT_TRUE(Sent(kPunFireCall).empty()) << id;
    }
}

TEST_F(FirearmTest, NaNPosesAreRefusedAndTheWeaponKeepsItsLastGoodAim) {
    TPSPlayerController& body = scene.AddRemoteBody(kVictimId, {0, 0, 10}, 1000);
    GunController& gun = Arm<GunController>(kRifle, 1);
    scene.profile.userLevel = 1;
    AimFrom({0, kBodyHeight, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture capture;
    // The good position is set first, then each pose input is spoilt in turn: the shooter's
    // position, the weapon's rotation and the turn speed that drives the sway.
    AimFrom({nan, kBodyHeight, 0});
    gun.transform().SetLocalRotation({nan, 0, 0, 1});
    gun.rotateByX = nan;
    scene.engine.StepFrame(kFrame);  // the sway must not turn NaN into a pose either
    EXPECT_GE(capture.Errors().size(), 2u);
    FireNow(gun);
    // 1000 - 40 = 960: the shot still left from the last good height and hit the body, so the
    // refused values changed nothing.
    EXPECT_EQ(body.Hp(), 960);
    EXPECT_TRUE(gun.transform().position().IsFinite());
    EXPECT_TRUE(gun.transform().rotation().IsFinite());
}

TEST_F(FirearmTest, BodyAndHeadRaysDealBodyAndHeadDamage) {
    struct Case {
        const char* name;
        bool isSniper;
        float height;
        std::int32_t sent;
        ReceiverGroup receivers;
        std::int32_t hpAfter;
    };
    // A gun's head shot deals ten times its damage, 40 to 400, and a sniper's thirty times, 100 to
    // 3000. Body hits go to All and reach the shooter's copy through the call; head hits go to
    // Others because that copy is hit directly.
    const Case cases[] = {
        {"gun body", false, kBodyHeight, 40, ReceiverGroup::All, 4960},
        {"gun head", false, kHeadHeight, 400, ReceiverGroup::Others, 4600},
        {"sniper body", true, kBodyHeight, 100, ReceiverGroup::All, 4900},
        {"sniper head", true, kHeadHeight, 3000, ReceiverGroup::Others, 2000},
    };
    std::int32_t victim = kVictimId;
    for (const Case& c : cases) {
        TPSPlayerController& body = scene.AddRemoteBody(victim, {0, 0, 10}, 5000);
        // The cast gives both branches the common base type, which the conditional needs to yield
        // one reference to either weapon.
        FirearmBehaviour& weapon = c.isSniper ? static_cast<FirearmBehaviour&>(Arm<SniperController>(kSniper))
                                              : Arm<GunController>(kRifle, 1);
        scene.profile.userLevel = 1;  // no spread
        AimFrom({0, c.height, 0});
        scene.network.ClearSent();
        FireNow(weapon);
        const auto shots = Sent(kGetShotCall);
        ASSERT_EQ(shots.size(), 1u) << c.name;
        EXPECT_EQ(shots[0].viewId, victim) << c.name;
        EXPECT_EQ(shots[0].args[0].AsInt(), c.sent) << c.name;
        EXPECT_EQ(shots[0].args[1].AsInt(), kShooterId) << c.name;
        EXPECT_EQ(shots[0].receivers, c.receivers) << c.name;
        // 5000 hit points survive the hardest hit with 2000 left, and a hit applied twice would
        // show: the gun's head shot would leave 4200 instead of 4600.
        EXPECT_EQ(body.Hp(), c.hpAfter) << c.name << ": the shooter's own copy takes the hit once";
        scene.engine.Destroy(body.gameObject());
        scene.engine.Destroy(weapon.gameObject());
        // The old body and weapon are gone before the next case puts a new body on the same spot,
        // where a leftover would catch the ray.
        scene.engine.StepFrame(kFrame);
        victim += 1000;
    }
}

TEST_F(FirearmTest, KillingHeadHitDrawsHeadShotBloodAndCountsAHeadShot) {
    TPSPlayerController& body = scene.AddRemoteBody(kVictimId, {0, 0, 10}, 300);
    GunController& gun = Arm<GunController>(kRifle, 1);
    scene.profile.userLevel = 1;
    AimFrom({0, kHeadHeight, 0});
    FireNow(gun);
    // 40 x 10 = 400 is more than the 300 hit points, so this one shot kills the local copy. The
    // counters still wait for the owner's report.
    EXPECT_EQ(Sent(kGetShotCall).at(0).args[0].AsInt(), 400);
    EXPECT_EQ(body.State(), BasePlayerController::kStateDead);
    EXPECT_EQ(scene.match.headShots, 0) << "counted with the kill the victim's owner credits";
    scene.network.Deliver(kVictimId, kDestroyOnNetworkCall, {Value(scene.match.localPlayerId)},
                          kVictimId / kViewIdsPerPlayer);
    EXPECT_EQ(scene.match.headShots, 1);
    EXPECT_EQ(scene.match.kills, 1);
    EXPECT_EQ(scene.Count("BloodEffectsHeadshot"), 1);
    EXPECT_EQ(scene.Count("BloodEffectsHit"), 0);
}

TEST_F(FirearmTest, SpreadStaysInsideItsCone) {
    // The values match the whole-number quotient 20000 / accuracy: 200 gives 100, 20000 gives 1
    // and 20001 gives 0. Zero and negative accuracy must give 0 without dividing. A limit of 100
    // is one degree, as the shots below show.
    EXPECT_EQ(FirearmBehaviour::SpreadLimit(200), 100);
    EXPECT_EQ(FirearmBehaviour::SpreadLimit(20000), 1);
    EXPECT_EQ(FirearmBehaviour::SpreadLimit(20001), 0);
    EXPECT_EQ(FirearmBehaviour::SpreadLimit(0), 0);
    EXPECT_EQ(FirearmBehaviour::SpreadLimit(-50), 0);

    GunController& gun = Arm<GunController>(kRifle, 1);  // accuracy 200 + level 0: ±1 degree
    AimFrom({0, 1, 0});
    const auto [yaw, pitch] = WidestSpread(gun, 400);
    EXPECT_LE(yaw, 1.0f + 1e-3f);
    EXPECT_LE(pitch, 1.0f + 1e-3f);
    // Without a lower bound a gun that fires dead straight would pass. Over 400 shots a draw
    // beyond 0.8 of 1 degree is practically certain.
    EXPECT_GT(yaw, 0.8f) << "the cone is used, not just its centre";
    EXPECT_GT(pitch, 0.8f);

    // 200 from the record plus 20000 is 20200, so the quotient drops to 0 and the directions must
    // equal straight ahead exactly, with no tolerance.
    scene.profile.levelAccuracy = 20000;  // sum above 20000: no spread
    EXPECT_EQ(WidestSpread(gun, 20), (std::pair<float, float>{0, 0}));
    // Restores the wide cone first, so that the zero spread below can come only from the user
    // level.
    scene.profile.levelAccuracy = 0;
    scene.profile.userLevel = 2;  // below level 3: no spread
    EXPECT_EQ(WidestSpread(gun, 20), (std::pair<float, float>{0, 0}));
}

TEST_F(FirearmTest, ScopedSniperShotsStartLowerWithHalfTheSpread) {
    SniperController& sniper = Arm<SniperController>(kSniper);
    sniper.weaponModel = &scene.engine.CreateGameObject("Model").transform();
    AimFrom({0, 1, 0});
    const auto unscoped = WidestSpread(sniper, 400);
    // The same accuracy of 200 that holds a gun to 1 degree gives an unscoped sniper 2, and the
    // scope halves that to 1.
    EXPECT_LE(unscoped.first, 2.0f + 1e-3f);
    EXPECT_GT(unscoped.first, 1.6f);
    EXPECT_FLOAT_EQ(Sent(kPunFireCall).back().args[0].AsVector3().y, 1.0f);

    sniper.Zoom();
    EXPECT_FALSE(sniper.weaponModel->gameObject().activeSelf());
    const auto scoped = WidestSpread(sniper, 400);
    EXPECT_LE(scoped.first, 1.0f + 1e-3f);
    EXPECT_GT(scoped.first, 0.8f);
    // A copy, not a reference: Sent returns its list by value, and the list is gone at the end of
    // this statement.
    const SentCall last = Sent(kPunFireCall).back();
    // The muzzle is at height 1, so a scoped shot starts 0.2 lower, while the unscoped one above
    // started at exactly 1.
    EXPECT_NEAR(last.args[0].AsVector3().y, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(last.args[2].AsFloat(), 150.0f) << "sniper tracers fly at 150";
    sniper.Unzoom();
    EXPECT_TRUE(sniper.weaponModel->gameObject().activeSelf());
}

TEST_F(FirearmTest, EachShotgunShotResolvesItsOwnRay) {
    // At a distance of 5 the spread stays within the body's width, so every shot counts as a hit
    // although user level 5 leaves the spread on.
    TPSPlayerController& body = scene.AddRemoteBody(kVictimId, {0, 0, 5}, 1000);
    GunController& shotgun = Arm<GunController>(kShortGun, 2);
    AimFrom({0, kBodyHeight, 0});
    shotgun.isShooting = true;
    // The first shot goes off at once and the second a second later; a third would be due only
    // after the two seconds end.
    scene.engine.RunFor(2.0f, kFrame);
    shotgun.isShooting = false;
    const auto shots = Sent(kGetShotCall);
    const auto tracers = Sent(kPunFireCall);
    ASSERT_EQ(tracers.size(), 2u) << "one shot per second";
    EXPECT_EQ(shots.size(), 2u);
    EXPECT_EQ(body.Hp(), 1000 - 2 * 25);
    EXPECT_NE(tracers[0].args[1].AsVector3(), tracers[1].args[1].AsVector3()) << "each draws its own spread";
    EXPECT_FLOAT_EQ(tracers[0].args[2].AsFloat(), 100.0f);
    EXPECT_EQ(scene.Count("ShellBulletShortGunEffect"), 1) << "the first case is gone after 1 s";
    EXPECT_EQ(scene.Count("ShellBulletEffect"), 0);
}

TEST_F(FirearmTest, HeldFireFollowsTheFireRateAndEmptiesTheMagazine) {
    GunController& gun = Arm<GunController>(kRifle, 1);
    AimFrom({0, 1, 0});
    gun.isShooting = true;
    // Fires through the weapon's own frame update rather than FireNow: 32 frames of 1/32 s hold
    // eight intervals of four frames, so 30 - 8 = 22 rounds remain.
    scene.engine.RunFor(1.0f, kFrame);
    gun.isShooting = false;
    EXPECT_EQ(Sent(kPunFireCall).size(), 8u) << "a shot every 0.125 s";
    EXPECT_EQ(gun.bulletLeft, 22);
    // The pair is magazine, then reserve. The display has to follow each shot, and firing leaves
    // the reserve of 10 alone.
    EXPECT_EQ(scene.match.bulletLeft[1], (std::pair<std::int32_t, std::int32_t>{22, 10}));
    EXPECT_EQ(gun.soundEffect->PlayCount("fire"), 8);
}

TEST_F(FirearmTest, HoldingFireOnAnEmptyMagazineReloadsOnce) {
    GunController& gun = Arm<GunController>(kRifle, 1);
    // The arguments are the rounds in the magazine, then the reserve, so the weapon starts empty
    // with 10 rounds to load.
    gun.ReUpdateBullet(0, 10);
    gun.isShooting = true;
    scene.engine.RunFor(2.0f, kFrame);
    EXPECT_EQ(Sent(kReloadBulletCall).size(), 1u);
    EXPECT_EQ(gun.soundEffect->PlayCount("reload"), 1);
    // After 2 s the three-second reload is still running. Holding the trigger all that time must
    // not start it again, or it would never end.
    EXPECT_FALSE(gun.isReady);
    scene.engine.RunFor(1.1f, kFrame);
    EXPECT_EQ(gun.bulletCapacity, 0);
    EXPECT_GT(Sent(kPunFireCall).size(), 0u) << "fires again once the reload ends";
}

TEST_F(FirearmTest, ReloadsMoveRoundsFromTheReserve) {
    struct Case {
        std::int32_t left, capacity, leftAfter, capacityAfter;
    };
    // A reload moves the smaller of the free space and the reserve. With 5 of 30 loaded and 10 in
    // reserve it moves min(25, 10) = 10, giving 15 and 0; a full magazine moves nothing; 29 and 1
    // fill the last place exactly.
    const Case cases[] = {{5, 10, 15, 0}, {30, 10, 30, 10}, {0, 100, 30, 70}, {29, 1, 30, 0}};
    for (const Case& c : cases) {
        GunController& gun = Arm<GunController>(kRifle, 1);
        gun.ReUpdateBullet(c.left, c.capacity);
        gun.Reload();
        // Expected for the full magazine too: the weapon is locked for the reload time even when
        // no round will move.
        EXPECT_FALSE(gun.isReady);
        gun.Fire();
        EXPECT_EQ(gun.bulletLeft, c.left) << "no shot while reloading";
        scene.engine.RunFor(3.1f, kFrame);
        EXPECT_TRUE(gun.isReady);
        EXPECT_EQ(gun.bulletLeft, c.leftAfter);
        EXPECT_EQ(gun.bulletCapacity, c.capacityAfter);
        EXPECT_EQ(scene.match.bulletLeft[1], (std::pair{c.leftAfter, c.capacityAfter}));
        scene.engine.Destroy(gun.gameObject());
    }
}

// The first reload runs from 0 to 3 s. If the press at 2 s started its own timer, that would end
// at 5 s, so the test fires a few rounds after 3.1 s and watches the magazine until 5.6 s for a
// refill.
TEST_F(FirearmTest, ASecondReloadPressDoesNotRefillLaterAndAVanishedReserveUnlocks) {
    GunController& gun = Arm<GunController>(kRifle, 1);
    AimFrom({0, 1, 0});
    gun.ReUpdateBullet(0, 100);
    gun.Reload();
    scene.engine.RunFor(2.0f, kFrame);
    gun.Reload();  // pressed again mid-reload
    scene.engine.RunFor(1.1f, kFrame);
    ASSERT_EQ(gun.bulletLeft, 30);
    gun.isShooting = true;
    scene.engine.RunFor(0.5f, kFrame);
    gun.isShooting = false;
    const std::int32_t left = gun.bulletLeft;
    scene.engine.RunFor(2.0f, kFrame);
    EXPECT_EQ(gun.bulletLeft, left) << "no second, silent refill";
    EXPECT_EQ(Sent(kReloadBulletCall).size(), 1u);

    gun.Reload();
    // Rounds are counted when the reload ends, not when it starts. By then there is nothing to
    // move, yet the lock still has to be released.
    gun.ReUpdateBullet(4, 0);  // the reserve is taken while reloading
    scene.engine.RunFor(3.1f, kFrame);
    EXPECT_TRUE(gun.isReady) << "the weapon must not stay locked";
    EXPECT_EQ(gun.bulletLeft, 4);
}

TEST_F(FirearmTest, EmptyWeaponClicksOnPressAndStaysSilentWhenHeld) {
    GunController& gun = Arm<GunController>(kRifle, 1);
    gun.ReUpdateBullet(0, 0);
    // A press of the trigger and a press of reload each click once, which makes the 2. Held fire
    // is checked in the frame update and must add none, or the click would repeat every frame.
    gun.Fire();
    gun.Reload();
    EXPECT_EQ(gun.soundEffect->PlayCount("empty"), 2);
    gun.isShooting = true;
    scene.engine.RunFor(1.0f, kFrame);
    EXPECT_EQ(gun.soundEffect->PlayCount("empty"), 2);
    EXPECT_TRUE(Sent(kReloadBulletCall).empty());
    EXPECT_TRUE(gun.isReady);
}

// The reload has to run on while its weapon is inactive, so its timer cannot depend on that
// object's own updates. 1.0 s active plus 2.1 s inactive passes the three seconds, and 3 + 10 = 13
// rounds are loaded.
TEST_F(FirearmTest, SwitchingWeaponsDoesNotCancelAReload) {
    GunController& gun = Arm<GunController>(kRifle, 1);
    gun.ReUpdateBullet(3, 10);
    gun.Reload();
    scene.engine.RunFor(1.0f, kFrame);
    gun.gameObject().SetActive(false);  // another weapon is brought up
    scene.engine.RunFor(2.1f, kFrame);
    EXPECT_EQ(gun.bulletLeft, 13);
    EXPECT_EQ(gun.bulletCapacity, 0);
    EXPECT_TRUE(gun.isReady);
}

TEST_F(FirearmTest, SniperBoltAndReloadRules) {
    SniperController& sniper = Arm<SniperController>(kSniper);
    AimFrom({0, 1, 0});
    sniper.Ready();
    sniper.Fire();
    ASSERT_EQ(Sent(kPunFireCall).size(), 1u);
    // The record's 120 shots per minute would allow a shot every 0.5 s, so after 1.4 s only the
    // bolt can be holding the weapon back. The further 0.2 s makes 1.6 s, past its 1.5 s.
    scene.engine.RunFor(1.4f, kFrame);
    sniper.Fire();
    EXPECT_EQ(Sent(kPunFireCall).size(), 1u) << "the bolt keeps it from firing for 1.5 s";
    EXPECT_EQ(sniper.ani->PlayedClips().back(), "Ready");
    scene.engine.RunFor(0.2f, kFrame);
    sniper.Fire();
    EXPECT_EQ(Sent(kPunFireCall).size(), 2u);

    // Its reload sends nothing; after a respawn the first bring-up fills the magazine once.
    scene.engine.RunFor(1.6f, kFrame);
    // With room for 5 and a reserve of 4, all 4 rounds move. It needs the wait before it, so that
    // the bolt of the second shot has finished.
    sniper.ReUpdateBullet(0, 4);
    sniper.Reload();
    EXPECT_TRUE(Sent(kReloadBulletCall).empty());
    scene.engine.RunFor(3.1f, kFrame);
    EXPECT_EQ(sniper.bulletLeft, 4);

    // A new component starts a new life. Its first Ready fills 1 up to 5 without drawing on the
    // reserve, which stays 7; the second Ready finds 2 rounds and leaves them.
    SniperController& respawned = Arm<SniperController>(kSniper);
    respawned.ReUpdateBullet(1, 7);
    respawned.Ready();
    EXPECT_EQ(respawned.bulletLeft, 5);
    EXPECT_EQ(respawned.bulletCapacity, 7);
    respawned.ReUpdateBullet(2, 7);
    respawned.Ready();
    EXPECT_EQ(respawned.bulletLeft, 2) << "only the first bring-up of a life";
}

TEST_F(FirearmTest, OfflineShotsFallOffWithDistanceAndHitZombies) {
    struct Case {
        const char* name;
        bool isSniper;
        float height;
        std::pair<std::int32_t, std::int32_t> hit;
    };
    // At distance 9 the rifle's 40 has fallen to 20 on the body and comes to 80 on the head. The
    // sniper still deals its full 100, and six times that on the head, not the thirty times of a
    // networked shot.
    const Case cases[] = {
        {"gun body at 9", false, kBodyHeight, {20, OfflineTarget::kBodyHit}},
        {"gun head at 9", false, kHeadHeight, {80, OfflineTarget::kGunHeadHit}},
        {"sniper body", true, kBodyHeight, {100, OfflineTarget::kBodyHit}},
        {"sniper head", true, kHeadHeight, {600, OfflineTarget::kSniperHeadHit}},
    };
    for (const Case& c : cases) {
        TPSPlayerController& body = scene.AddRemoteBody(kVictimId, {0, 0, 9}, 100);
        // Sits on the same object as the colliders, so that the ray that meets one of them leads
        // to this target.
        auto* zombie = body.gameObject().AddComponent<Zombie>();
        body.headCollider->transform().SetLocalPosition({0, kHeadHeight, 0});
        scene.profile.userLevel = 1;
        FirearmBehaviour& weapon = c.isSniper
                                       ? static_cast<FirearmBehaviour&>(Arm<SniperOfflineController>(kSniper))
                                       : Arm<GunOfflineController>(kRifle, 1);
        // Head and body sit at the same distance from the muzzle as their objects.
        AimFrom({0, c.height, 0});
        // Set in world space, so that with the muzzle at the same height the head is exactly 9
        // away and the falloff can be compared without a tolerance.
        body.headCollider->transform().SetPosition({0, kHeadHeight, 9});
        FireNow(weapon);
        // One ray must give one hit, even though the body carries two colliders.
        ASSERT_EQ(zombie->hits.size(), 1u) << c.name;
        EXPECT_EQ(zombie->hits[0], c.hit) << c.name;
        EXPECT_TRUE(Sent(kGetShotCall).empty() && Sent(kPunFireCall).empty())
            << c.name << ": offline sends nothing";
        scene.engine.Destroy(body.gameObject());
        scene.engine.Destroy(weapon.gameObject());
        scene.engine.StepFrame(kFrame);
    }
}

TEST_F(FirearmTest, ModelSwaysWithTheTurnAndTheFlashLastsATenthOfASecond) {
    GunController& gun = Arm<GunController>(kRifle, 1);
    GameObject& model = scene.engine.CreateGameObject("Model");
    model.transform().SetParent(&gun.transform(), false);
    model.transform().SetLocalEulerAngles({10, 20, 0});
    gun.weaponModel = &model.transform();
    // A turn of 60 aims at 3 degrees, a twentieth of it. One frame covers 2 x 1/32 of the way, so
    // the roll after it is 3 x 0.0625 = 0.1875 degrees.
    gun.rotateByX = 60;  // target roll 3 degrees, blended at 2 x frame time
    scene.engine.StepFrame(kFrame);
    Vector3 euler = model.transform().localEulerAngles();
    EXPECT_NEAR(euler.z, 3.0f * 2 * kFrame, 1e-3f);
    EXPECT_NEAR(euler.x, 10.0f, 1e-3f) << "pitch and yaw are kept";
    EXPECT_NEAR(euler.y, 20.0f, 1e-3f);
    gun.rotateByX = -600;  // clamped to -6 degrees
    // A twentieth of -600 would be -30, so the limit of 6 applies. Each frame leaves 15/16 of the
    // distance, and after 96 frames about 0.01 degree remains, well inside the tolerance of 0.05.
    scene.engine.RunFor(3, kFrame);
    // Euler angles read back between 0 and 360, so a roll of -6 appears as 354.
    EXPECT_NEAR(model.transform().localEulerAngles().z, 360.0f - 6.0f, 0.05f);

    GameObject& flash = scene.engine.CreateGameObject("Flash");
    GameObject& light = scene.engine.CreateGameObject("Light");
    flash.SetActive(false);
    light.SetActive(false);
    gun.effect = &flash;
    gun.lightEffect = &light;
    AimFrom({0, 1, 0});
    gun.Fire();
    EXPECT_TRUE(flash.activeSelf());
    EXPECT_TRUE(light.activeSelf());
    // Four whole frames, the first multiple of the frame time past a tenth of a second.
    scene.engine.RunFor(0.125f, kFrame);
    EXPECT_FALSE(flash.activeSelf());
    EXPECT_FALSE(light.activeSelf());
    EXPECT_TRUE(shooter->hasPendingShake);
    EXPECT_FLOAT_EQ(shooter->pendingShake.amount, 0.12f) << "the rifle's kick";
}

TEST_F(FirearmTest, ChickenHitIsDestroyedWithAFlag) {
    // A plain box on layer 9, the layer of the target colliders, so the ray can hit it although it
    // is no player. That is also why no GetShot call goes out.
    GameObject& chicken = scene.AddBox("Chicken", {0, 0.3f, 6}, {0.3f, 0.3f, 0.3f}, 9);
    GunController& gun = Arm<GunController>(kRifle, 1);
    scene.profile.userLevel = 1;
    AimFrom({0, 0.3f, 0});
    // Taken before the shot, because the chicken variable must not be used once the object is
    // destroyed.
    const ObjectRef<GameObject> ref = chicken.ref();
    FireNow(gun);
    scene.engine.StepFrame(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_EQ(scene.Count("FlagEffect"), 1);
    EXPECT_TRUE(Sent(kGetShotCall).empty());
}

}  // namespace
}  // namespace sf::test
