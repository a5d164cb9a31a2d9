/*
 * Stores a pose relative to the parent and derives world values by walking up the parent links on
 * each call, with nothing cached. World setters convert their argument into the parent's space and
 * hand it to the local setters, which hold the finite checks. SetParent keeps two links in step,
 * the child's parentTransform and the parent's children list. The upward walks end only because
 * SetParent refuses to form a cycle.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"
#include "platform/engine/GameObject.h"

namespace sf {
namespace {

// A scale of zero cannot be undone, so that axis maps to 0 instead of infinity or NaN.
float SafeInverse(float value) { return std::fabs(value) > 1e-12f ? 1.0f / value : 0.0f; }

float WrapDegrees(float degrees) {
    // fmod keeps the sign, so -90 becomes 270. A tiny negative such as -1e-8 rounds to exactly 360
    // after the addition, and the last line turns that into 0.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

void Transform::SetLocalPosition(Vector3 position) {
    // One NaN here would spread to the world position of every descendant, so the old value is
    // kept instead.
    if (!position.IsFinite()) {
        LogError("Transform of '" + owner->name() + "': position must be finite");
        return;
    }
    localPositionValue = position;
}

void Transform::SetLocalRotation(Quaternion rotation) {
    if (!rotation.IsFinite()) {
        LogError("Transform of '" + owner->name() + "': rotation must be finite");
        return;
    }
    // Inverse and the Euler conversion work on unit quaternions, so scaled input is brought back
    // to unit length here.
    localRotationValue = rotation.Normalized();
}

void Transform::SetLocalScale(Vector3 scale) {
    if (!scale.IsFinite()) {
        LogError("Transform of '" + owner->name() + "': scale must be finite");
        return;
    }
    localScaleValue = scale;
}

Vector3 Transform::localEulerAngles() const { return ToEulerAngles(localRotationValue); }

Vector3 Transform::position() const {
    return parentTransform ? parentTransform->TransformPoint(localPositionValue) : localPositionValue;
}

void Transform::SetPosition(Vector3 position) {
    // Under a parent with a zero scale axis the local coordinate on that axis becomes 0, so the
    // requested world position may not be reached.
    SetLocalPosition(parentTransform ? parentTransform->InverseTransformPoint(position) : position);
}

Quaternion Transform::rotation() const {
    return parentTransform ? (parentTransform->rotation() * localRotationValue).Normalized() : localRotationValue;
}

void Transform::SetRotation(Quaternion rotation) {
    // World rotation is parent * local, so the parent's inverse goes on the left to solve for
    // local.
    SetLocalRotation(parentTransform ? parentTransform->rotation().Inverse() * rotation : rotation);
}

Vector3 Transform::eulerAngles() const { return ToEulerAngles(rotation()); }

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::lossyScale() const {
    return parentTransform ? Scale(parentTransform->lossyScale(), localScaleValue) : localScaleValue;
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    const Vector3 direction = target - position();
    // A direction shorter than about 1e-6 units has no usable heading, so the rotation stays as it
    // is.
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::Translate(Vector3 offset, bool inWorldSpace) {
    // A local offset is turned by the world rotation but not scaled: moving by 1 covers one world
    // unit even at scale 2.
    SetPosition(position() + (inWorldSpace ? offset : rotation() * offset));
}

void Transform::Rotate(Vector3 eulerDegrees, bool inWorldSpace) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (inWorldSpace) {
        SetRotation(turn * rotation());
    } else {
        // Multiplying on the right turns about the object's own axes; the world case multiplies on
        // the left to turn about the world's.
        SetLocalRotation(localRotationValue * turn);
    }
}

Vector3 Transform::TransformPoint(Vector3 localPoint) const {
    // The order is scale, rotate, translate. With scale 2, no rotation and position x = 1, local x
    // = 3 lands at 7.
    const Vector3 inParent = localRotationValue * Scale(localScaleValue, localPoint) + localPositionValue;
    return parentTransform ? parentTransform->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    // Undoes TransformPoint in reverse, outermost parent first: 7 in the example there gives (7 -
    // 1) / 2 = 3.
    const Vector3 inParent = parentTransform ? parentTransform->InverseTransformPoint(worldPoint) : worldPoint;
    const Vector3 unrotated = localRotationValue.Inverse() * (inParent - localPositionValue);
    return {unrotated.x * SafeInverse(localScaleValue.x), unrotated.y * SafeInverse(localScaleValue.y),
            unrotated.z * SafeInverse(localScaleValue.z)};
}

Vector3 Transform::TransformDirection(Vector3 localDirection) const { return rotation() * localDirection; }

Vector3 Transform::InverseTransformDirection(Vector3 worldDirection) const {
    return rotation().Inverse() * worldDirection;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Setting the same parent again succeeds without moving this child to the end of its siblings.
    if (newParent == parentTransform) return true;
    if (owner->isFreed || (newParent && newParent->owner->isFreed)) {
        LogError("SetParent of '" + owner->name() + "': the object or the new parent has been destroyed");
        return false;
    }
    // Either case would close a loop in the parent links, and walks such as root() would not end.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) {
        LogError("SetParent of '" + owner->name() + "': the new parent is the object itself or below it");
        return false;
    }
    if (newParent && &newParent->gameObject().engine() != &owner->engine()) {
        LogError("SetParent of '" + owner->name() + "': the new parent belongs to another engine");
        return false;
    }
    // The world pose has to be read before the links change, since it is computed through the old
    // parent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    if (parentTransform) parentTransform->DetachChild(*this);
    parentTransform = newParent;
    if (newParent) newParent->children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // Divides the new parent's scale out: world scale 6 under a parent of scale 3 gives local
        // scale 2. Without worldPositionStays the local values stay and the object moves with its
        // new parent.
        const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::One();
        localScaleValue = {worldScale.x * SafeInverse(parentScale.x), worldScale.y * SafeInverse(parentScale.y),
                           worldScale.z * SafeInverse(parentScale.z)};
    }
    // Runs after relinking, so that it sees the new parent.
    owner->RefreshActiveInHierarchy();
    return true;
}

Transform& Transform::root() {
    Transform* at = this;
    while (at->parentTransform) at = at->parentTransform;
    return *at;
}

Transform* Transform::GetChild(std::size_t index) const {
    if (index >= children.size()) {
        LogError("GetChild(" + std::to_string(index) + ") of '" + owner->name() + "': index out of range");
        return nullptr;
    }
    return children[index];
}

Transform* Transform::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // A plain name matches direct children only. Siblings may share a name: for "A/B", when the
    // first A holds no B, the search goes on to the next A.
    for (Transform* child : children) {
        if (child->owner->name() != first) continue;
        if (slash == std::string_view::npos) return child;
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform itself, so a transform counts as a child of itself.
    for (const Transform* at = this; at; at = at->parentTransform) {
        if (at == &ancestor) return true;
    }
    return false;
}

std::size_t Transform::GetSiblingIndex() const {
    if (!parentTransform) return 0;
    const auto& siblings = parentTransform->children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Removes only the parent's link and keeps the order of the other children; the caller must update
// the child's parentTransform.
void Transform::DetachChild(Transform& child) { std::erase(children, &child); }

Vector3 Transform::ToEulerAngles(Quaternion q) {
    q = q.Normalized();
    // Matrix entries of the rotation R = Ry * Rx * Rz.
    const float m12 = 2 * (q.y * q.z - q.x * q.w);
    // Rounding can push the sine slightly past 1, for which asin would return NaN.
    const float sinX = std::clamp(-m12, -1.0f, 1.0f);
    float x, y, z;
    // 0.9999 is the sine of about 89.2 degrees; closer to vertical, both atan2 arguments for yaw
    // and for roll approach zero and the angles become unstable.
    if (std::fabs(sinX) < 0.9999f) {
        x = std::asin(sinX);
        y = std::atan2(2 * (q.x * q.z + q.y * q.w), 1 - 2 * (q.x * q.x + q.y * q.y));
        z = std::atan2(2 * (q.x * q.y + q.z * q.w), 1 - 2 * (q.x * q.x + q.z * q.z));
    } else {
        // Looking straight up or down: roll folds into yaw.
        x = sinX > 0 ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2;
        // Only the combined turn can be recovered here: pitch 90 with yaw 30 and roll 10 comes
        // back as yaw 20 and roll 0.
        y = std::atan2(-(2 * (q.x * q.z - q.y * q.w)), 1 - 2 * (q.y * q.y + q.z * q.z));
        z = 0;
    }
    return {WrapDegrees(x * kRadiansToDegrees), WrapDegrees(y * kRadiansToDegrees),
            WrapDegrees(z * kRadiansToDegrees)};
}

}  // namespace sf
