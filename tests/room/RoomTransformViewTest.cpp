// The transform part of a state stream: the owner's pose goes out after the view's
// other values, and a remote copy follows it, extrapolated along the owner's motion.
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/Engine.h"
#include "platform/room/RoomTransformView.h"

namespace sf {
namespace {

TEST(RoomTransformViewTest, ARemoteCopyFollowsTheOwnersPoseAndMotion) {
    Engine engine;
    GameObject& owner = engine.CreateGameObject("Owner");
    auto* ownerView = owner.AddComponent<RoomTransformView>();
    owner.transform().SetPositionAndRotation({1, 0, 2}, Quaternion::Identity());
    ownerView->SetSynchronizedValues({2, 0, 0}, 90);
    ValueList update = {1, 3};  // the body's own values come first
    ownerView->Write(update);
    ASSERT_EQ(update.size(), 2 + RoomTransformView::kValueCount);

    GameObject& remote = engine.CreateGameObject("Remote");
    auto* remoteView = remote.AddComponent<RoomTransformView>();
    ASSERT_TRUE(remoteView->Read(update, 2));
    EXPECT_EQ(remote.transform().position(), (Vector3{1, 0, 2})) << "the first update places the copy";

    engine.RunFor(1.0f, 0.02f);
    // One second at 2 units/s along x and 90 degrees/s of yaw, followed closely.
    EXPECT_NEAR(remote.transform().position().x, 3, 0.3);
    EXPECT_NEAR(Angle(remote.transform().rotation(), Quaternion::AngleAxis(90, Vector3::Up())), 0, 10);

    // A far pose (a respawn) is taken at once; unreadable values change nothing.
    owner.transform().SetPosition({50, 0, 50});
    ownerView->SetSynchronizedValues({}, 0);
    ValueList respawn;
    ownerView->Write(respawn);
    ASSERT_TRUE(remoteView->Read(respawn, 0));
    EXPECT_EQ(remote.transform().position(), (Vector3{50, 0, 50}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const ValueList& bad : {ValueList{}, ValueList{1, 2, 3, 4},
                                 ValueList{Vector3{nan, 0, 0}, Quaternion::Identity(), Vector3{}, 0.0f}}) {
        EXPECT_FALSE(remoteView->Read(bad, 0));
    }
    EXPECT_EQ(remote.transform().position(), (Vector3{50, 0, 50}));
}

}  // namespace
}  // namespace sf
