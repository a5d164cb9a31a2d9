// Vector and rotation types shared by the engine, physics, the room service wire
// and the game. Conventions: y is up, z is forward, x is right (left-handed);
// angles in degrees at the interface; Euler angles rotate about z, then x, then y.
#pragma once

#include <cmath>
#include <numbers>

namespace sf {

// Plain value types for vectors and rotations, with the free functions that work on them.
// Rotations are built from angles by AngleAxis and Euler or from a direction by LookRotation,
// combined with the quaternion product, and applied by multiplying a vector. Applying and
// inverting a rotation take the quaternion to be of unit length, so one that has gathered rounding
// errors over many products should go through Normalized first. Vectors start as zero and a
// quaternion starts as the identity.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison without a tolerance: results that differ by rounding are unequal, and a
    // vector with a NaN in it does not equal itself.
    constexpr bool operator==(const Vector3&) const = default;

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Vectors of length 1e-6 or less come back as zero instead of being divided by almost nothing.
    // Callers can test for that zero, as LookRotation does.
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-6f ? *this / m : Zero();
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
inline float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: Cross(Up, Forward) is Right, (1, 0, 0), and swapping
// them gives (-1, 0, 0).
inline Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
// t is not clamped, so 0 gives a, 1 gives b and 1.5 goes half the distance past b.
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
inline Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // A quaternion holds the sine and cosine of half the angle: 90 degrees about up gives y and w
    // of about 0.7071, with x and z 0. The axis may have any length above 1e-6; a shorter one
    // normalizes to zero and leaves no axis to turn about.
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        const Vector3 n = axis.Normalized();
        const float half = degrees * kDegreesToRadians * 0.5f;
        const float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }

    // Rotation about z, then x, then y (degrees).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees) {
        // The rightmost factor acts on a vector first, so z is written last to be applied first.
        // Changing the order changes the result whenever more than one angle is set.
        return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
               AngleAxis(zDegrees, Vector3::Forward());
    }
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

    // The rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) {
        Vector3 f = forward.Normalized();
        // A forward too short to normalize names no direction, so the result is no rotation.
        if (f.SqrMagnitude() == 0) return Identity();
        Vector3 r = Cross(up, f).Normalized();
        // When forward runs along up their cross product vanishes, so the world's z axis stands in
        // for up. Looking straight up, f = (0, 1, 0), gives r = (-1, 0, 0) and u = (0, 0, 1).
        if (r.SqrMagnitude() == 0) r = Cross(Vector3::Forward(), f).Normalized();
        const Vector3 u = Cross(f, r);
        // Columns of the rotation matrix are r, u, f.
        const float m00 = r.x, m01 = u.x, m02 = f.x;
        const float m10 = r.y, m11 = u.y, m12 = f.y;
        const float m20 = r.z, m21 = u.z, m22 = f.z;
        Quaternion q;
        // The four cases below each take the square root for a component that is large enough to
        // divide by, then find the others from sums or differences of matrix entries. Dividing by
        // a component near zero would magnify rounding errors. For the identity matrix the trace
        // is 3, s is 4, and the result is (0, 0, 0, 1).
        const float trace = m00 + m11 + m22;
        if (trace > 0) {
            const float s = std::sqrt(trace + 1.0f) * 2;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            // Here s is four times x. A half turn about x has the diagonal 1, -1, -1, so the trace
            // is -1, s is 4 and x comes out as 1, where the first case would have had to divide by
            // zero.
            const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.Normalized();
    }

    // The combined rotation applies o first and this one second, so the product depends on the
    // order.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Gives the same as multiplying q, v and the inverse of q for a unit quaternion, but with two
    // cross products in place of two full quaternion products. With another length the result is
    // also distorted.
    Vector3 operator*(Vector3 v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    bool operator==(const Quaternion&) const = default;

    // Negating the vector part gives the inverse only at unit length, since nothing is divided by
    // the squared length here.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // A quaternion of almost no length holds no rotation, so it becomes the identity.
    Quaternion Normalized() const {
        const float m = std::sqrt(x * x + y * y + z * z + w * w);
        return m > 1e-9f ? Quaternion{x / m, y / m, z / m, w / m} : Identity();
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    Vector3 Forward() const { return *this * Vector3::Forward(); }
    Vector3 Right() const { return *this * Vector3::Right(); }
    Vector3 Up() const { return *this * Vector3::Up(); }
};

inline float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

inline Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // q and -q are the same rotation. A negative dot product means b is stored with the far sign,
    // and flipping it makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations, less than about 3.6 degrees apart, sin(theta) nears zero and the
    // divisions below would lose precision or fail. A straight blend is close enough there, but it
    // shortens the quaternion, so it is normalized.
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(d);
    const float sa = std::sin((1 - t) * theta) / std::sin(theta);
    const float sb = std::sin(t * theta) / std::sin(theta);
    return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

// Angle in degrees between two rotations.
inline float Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as the same rotation, so the angle lies between 0 and
    // 180.
    const float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    // Rounding can push the dot product just above 1, where acos gives NaN. The dot product is the
    // cosine of half the angle, hence the doubling: 0.7071 gives 45, so 90 degrees.
    return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRadiansToDegrees;
}

}  // namespace sf
