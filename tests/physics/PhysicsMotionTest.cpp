// Rigid bodies, kinematic bodies and the contact and trigger events of the fixed step.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace sf {
namespace {

// Runs a bare PhysicsWorld in fixed steps of 0.02 s and checks how bodies move, what they refuse
// and which events they raise. Each test builds its own world, fills it through the helpers, steps
// it, then compares position, velocity or the recorded events with hand-worked numbers. Events
// reach a test only through a listener set on the world before stepping. Such a listener is a
// local declared after the world, so it is destroyed first; the tests therefore detach it before
// they end.
constexpr float kStep = 0.02f;

void StepFor(PhysicsWorld& world, float seconds) {
    // The quotient is rounded to the nearest whole number, since a float division may land just
    // under it: 0.5 / 0.02 must give 25 steps, not a truncated 24.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) world.Step(kStep);
}

// The radius of 0.25 is what the resting heights and gaps in the tests below are worked out from.
BodyId AddSphere(PhysicsWorld& world, Vector3 position, BodyType type, std::string tag = {},
                 bool isTrigger = false) {
    BodyDescription description;
    description.shape = CollisionShape::Sphere(0.25f);
    description.type = type;
    description.position = position;
    description.tag = std::move(tag);
    description.isTrigger = isTrigger;
    return world.AddBody(description);
}

BodyId AddFloor(PhysicsWorld& world) {
    BodyDescription floor;
    // Box takes half extents: a half height of 0.5 centred at y = -0.5 puts the top face at y = 0,
    // so a sphere of radius 0.25 rests at 0.25.
    floor.shape = CollisionShape::Box({20, 0.5f, 20});
    floor.position = {0, -0.5f, 0};
    floor.layer = kGroundLayer;
    floor.tag = "Ground";
    return world.AddBody(floor);
}

// Records every event as "<kind> <first tag>/<second tag>".
struct EventLog : ContactListener {
    void OnContactEnter(const ContactEvent& e) override { Add("contact-enter", e); }
    void OnContactStay(const ContactEvent& e) override { Add("contact-stay", e); }
    void OnContactExit(const ContactEvent& e) override { Add("contact-exit", e); }
    void OnTriggerEnter(const ContactEvent& e) override { Add("trigger-enter", e); }
    void OnTriggerStay(const ContactEvent& e) override { Add("trigger-stay", e); }
    void OnTriggerExit(const ContactEvent& e) override { Add("trigger-exit", e); }
    // The tags stay in the order the event gives them, so "Ground/Item" and "Item/Ground" would
    // count as different events.
    void Add(const std::string& kind, const ContactEvent& e) {
        events.push_back(kind + " " + e.first.tag + "/" + e.second.tag);
    }
    // Matches the whole string, both tags included; an event with other tags is not counted.
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    std::vector<std::string> events;
};

TEST(PhysicsMotionTest, GravityDropsADynamicBodyOntoTheFloorAndItRests) {
    PhysicsWorld world;
    AddFloor(world);
    const BodyId ball = AddSphere(world, {0, 5, 0}, BodyType::Dynamic);
    StepFor(world, 0.5f);
    // Free fall: about 9.81 * 0.5^2 / 2 = 1.23 below the start.
    EXPECT_NEAR(world.Position(ball).y, 5 - 1.23f, 0.1f);
    // After half a second the speed is about 9.81 * 0.5 = 4.9 downwards, so -4 leaves some room.
    EXPECT_LT(world.LinearVelocity(ball).y, -4.0f);
    // The drop of 4.75 to first touch takes just under one second, which leaves more than two of
    // the 3.5 seconds for the ball to settle.
    StepFor(world, 3);
    EXPECT_NEAR(world.Position(ball).y, 0.25f, 0.05f);

    const BodyId floating = AddSphere(world, {5, 5, 0}, BodyType::Dynamic);
    // Switched off before the first step, so the sphere never picks up any speed and must still be
    // at its starting height.
    ASSERT_TRUE(world.SetUsesGravity(floating, false));
    StepFor(world, 1);
    EXPECT_NEAR(world.Position(floating).y, 5.0f, 1e-3f);
}

TEST(PhysicsMotionTest, ImpulseAndVelocityMoveABodyWithoutGravity) {
    PhysicsWorld world;
    world.SetGravity({0, 0, 0});
    BodyDescription description;
    description.shape = CollisionShape::Sphere(0.25f);
    description.type = BodyType::Dynamic;
    // A mass other than 1 is needed to tell an impulse, which is divided by it, from a velocity
    // change, which is not.
    description.mass = 2;
    const BodyId ball = world.AddBody(description);

    ASSERT_TRUE(world.AddImpulse(ball, {4, 0, 0}));  // 4 / mass 2 = 2 units per second
    EXPECT_NEAR(world.LinearVelocity(ball).x, 2.0f, 1e-4f);
    ASSERT_TRUE(world.AddVelocityChange(ball, {0, 0, 3}));  // independent of mass
    EXPECT_NEAR(world.LinearVelocity(ball).z, 3.0f, 1e-4f);
    // Fifty steps at 2 and 3 units per second lead from the origin to x = 2 and z = 3, which also
    // shows that the second call kept the x velocity of the first.
    StepFor(world, 1);
    EXPECT_NEAR(world.Position(ball).x, 2.0f, 0.01f);
    EXPECT_NEAR(world.Position(ball).z, 3.0f, 0.01f);

    ASSERT_TRUE(world.SetLinearVelocity(ball, {0, 0, 0}));
    StepFor(world, 1);
    // Without the reset the ball would have gone on to x = 4.
    EXPECT_NEAR(world.Position(ball).x, 2.0f, 0.01f);
}

TEST(PhysicsMotionTest, DynamicOperationsOnOtherBodiesAndBadValuesAreRefused) {
    PhysicsWorld world;
    const BodyId floor = AddFloor(world);
    const BodyId ball = AddSphere(world, {0, 5, 0}, BodyType::Dynamic);
    // One bad component is enough; y and z are ordinary numbers.
    const Vector3 nanVector{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    LogCapture capture;
    // The floor is not a dynamic body, so it takes no impulse.
    EXPECT_FALSE(world.AddImpulse(floor, {0, 1, 0}));
    EXPECT_FALSE(world.AddImpulse(ball, nanVector));
    EXPECT_FALSE(world.SetLinearVelocity(ball, nanVector));
    EXPECT_FALSE(world.AddImpulse(BodyId{999}, {0, 1, 0}));
    // One error for each of the four refused calls above.
    EXPECT_EQ(capture.Errors().size(), 4u);
    // Stepping on would spread a NaN into the ball's pose if a refused value had been stored after
    // all.
    StepFor(world, 0.2f);
    EXPECT_TRUE(world.Position(ball).IsFinite());
    EXPECT_TRUE(world.LinearVelocity(ball).IsFinite());
}

TEST(PhysicsMotionTest, KinematicBodyFollowsItsPoseAndPushesADynamicBody) {
    PhysicsWorld world;
    world.SetGravity({0, 0, 0});
    BodyDescription paddle;
    paddle.shape = CollisionShape::Box({0.5f, 0.5f, 0.5f});
    paddle.type = BodyType::Kinematic;
    const BodyId mover = world.AddBody(paddle);
    // The paddle's front face is at z = 0.5 and the ball's near side at 0.75, so they meet after a
    // bit more than six moves of 0.04.
    const BodyId ball = AddSphere(world, {0, 0, 1.0f}, BodyType::Dynamic);

    // The paddle moves in small parts with a step after each, 0.04 per 0.02 s or 2 units per
    // second, so the ball is pushed along instead of being jumped over.
    for (int i = 1; i <= 25; ++i) {
        ASSERT_TRUE(world.SetPose(mover, {0, 0, i * 0.04f}, Quaternion::Identity()));
        // Queries see the new pose at once, before the step.
        EXPECT_NEAR(world.Position(mover).z, i * 0.04f, 1e-5f);
        world.Step(kStep);
    }
    EXPECT_NEAR(world.Position(mover).z, 1.0f, 1e-4f);
    // The paddle's face ends at z = 1.5, which puts the ball's centre at 1.75 or beyond; 1.7
    // allows for slight penetration.
    EXPECT_GT(world.Position(ball).z, 1.7f) << "pushed ahead of the paddle";
    EXPECT_GT(world.LinearVelocity(ball).z, 0.5f);
}

TEST(PhysicsMotionTest, ContactsEnterStayAndExitOnTheStep) {
    PhysicsWorld world;
    EventLog log;
    world.SetContactListener(&log);
    AddFloor(world);
    const BodyId ball = AddSphere(world, {0, 1, 0}, BodyType::Dynamic, "Item");

    StepFor(world, 1.5f);
    EXPECT_EQ(log.Count("contact-enter Ground/Item"), 1);
    // The fall of 0.75 takes about 0.4 s, or 20 of the 75 steps, so far more than ten steps of
    // resting contact remain.
    EXPECT_GT(log.Count("contact-stay Ground/Item"), 10);
    EXPECT_EQ(log.Count("contact-exit Ground/Item"), 0);

    // Emptied so that the exact comparison below sees only what the teleport causes; a stray stay
    // or enter would fail it.
    log.events.clear();
    world.SetPose(ball, {0, 3, 0}, Quaternion::Identity());
    world.Step(kStep);
    EXPECT_EQ(log.events, std::vector<std::string>{"contact-exit Ground/Item"});

    // A removed body ends its pairs silently.
    StepFor(world, 1.5f);
    log.events.clear();
    // The ball has landed again by now, since falling 2.75 takes about 0.75 s; without a live pair
    // the silence would prove nothing.
    world.RemoveBody(ball);
    world.Step(kStep);
    EXPECT_TRUE(log.events.empty());
    world.SetContactListener(nullptr);
}

TEST(PhysicsMotionTest, TriggersReportOverlapAndDoNotPush) {
    PhysicsWorld world;
    world.SetGravity({0, 0, 0});
    EventLog log;
    world.SetContactListener(&log);
    BodyDescription zone;
    zone.shape = CollisionShape::Box({1, 1, 1});
    zone.position = {0, 0, 5};
    zone.isTrigger = true;
    zone.tag = "Item";
    world.AddBody(zone);
    const BodyId runner = AddSphere(world, {0, 0, 0}, BodyType::Dynamic, "Player");
    world.SetLinearVelocity(runner, {0, 0, 5});

    // The sphere overlaps the zone from z = 3.75 to 6.25, about 25 steps at 0.1 each, and ends
    // near z = 10, well past it.
    StepFor(world, 2);
    EXPECT_EQ(log.Count("trigger-enter Item/Player"), 1);
    EXPECT_GT(log.Count("trigger-stay Item/Player"), 5);
    EXPECT_EQ(log.Count("trigger-exit Item/Player"), 1);
    EXPECT_EQ(log.Count("contact-enter Item/Player"), 0);
    EXPECT_NEAR(world.LinearVelocity(runner).z, 5.0f, 1e-3f) << "a trigger never pushes";
    world.SetContactListener(nullptr);
}

TEST(PhysicsMotionTest, LayerMatrixKeepsLayersApart) {
    PhysicsWorld world;
    AddFloor(world);
    ASSERT_TRUE(world.SetLayersCollide(kDefaultLayer, kGroundLayer, false));
    const BodyId ball = AddSphere(world, {0, 1, 0}, BodyType::Dynamic);
    StepFor(world, 1);
    // One second of free fall from y = 1 ends near -3.9, while a ball stopped by the floor would
    // be at 0.25.
    EXPECT_LT(world.Position(ball).y, -1.0f) << "falls through the floor it may not meet";
}

TEST(PhysicsMotionTest, BodyRemovedFromAContactCallbackGoesAfterTheStep) {
    PhysicsWorld world;
    struct RemoveOnEnter : ContactListener {
        PhysicsWorld* world = nullptr;
        BodyId target = BodyId::None;
        // Called from inside Step, while the world is still working through its contacts.
        void OnContactEnter(const ContactEvent&) override { world->RemoveBody(target); }
    } listener;
    AddFloor(world);
    listener.world = &world;
    // The sphere starts 0.05 above the floor and touches it in about 0.1 s. The target has to be
    // set before the first step, as the callback reads it.
    listener.target = AddSphere(world, {0, 0.3f, 0}, BodyType::Dynamic);
    world.SetContactListener(&listener);
    StepFor(world, 0.5f);
    EXPECT_FALSE(world.HasBody(listener.target));
    // Only the floor is left, and the steps after the removal ran without the ball.
    EXPECT_EQ(world.BodyCount(), 1u);
    world.SetContactListener(nullptr);
}

}  // namespace
}  // namespace sf
