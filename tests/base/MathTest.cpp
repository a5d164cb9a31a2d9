/*
 * Pins down the rotation conventions: angles in degrees, the directions of positive yaw and pitch,
 * and how look rotation, inverse and slerp behave.
 */
#include "base/Math.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(MathTest, YawTurnsForwardTowardsRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    // Positive pitch looks down in a y-up, z-forward, left-handed frame.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), -Vector3::Up());
}

TEST(MathTest, LookRotationFacesTheGivenDirection) {
    // Includes a half turn and a direction almost parallel to up, where a basis built from the up
    // vector nearly collapses.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0.001f}, {-3, -1, 2}};
    for (Vector3 direction : directions) {
        const Quaternion q = Quaternion::LookRotation(direction);
        ExpectNear(q.Forward(), direction.Normalized());
    }
    // A zero vector has no direction, so the result is exactly the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(MathTest, InverseUndoesRotationAndSlerpEndsMatch) {
    const Quaternion q = Quaternion::Euler(30, 70, -15);
    ExpectNear(q.Inverse() * (q * Vector3{1, 2, 3}), {1, 2, 3});
    const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 100, 0);
    // Halfway from 10 to 100 degrees of yaw is 10 + 45 = 55.
    EXPECT_NEAR(Angle(Slerp(a, b, 0.5f), Quaternion::Euler(0, 55, 0)), 0.0f, 0.1f);
    EXPECT_NEAR(Angle(a, b), 90.0f, 0.1f);
}

}  // namespace
}  // namespace sf
