// Position, rotation and scale of a GameObject, relative to its parent, and the
// parent/child hierarchy. World values are computed from the chain of parents on
// request, so they are always current. Rotations are unit quaternions; the
// conventions are those of base/Math.h (y up, z forward, degrees).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/Math.h"

namespace sf {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner; }

    Vector3 localPosition() const { return localPositionValue; }
    void SetLocalPosition(Vector3 position);
    Quaternion localRotation() const { return localRotationValue; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 localScale() const { return localScaleValue; }
    void SetLocalScale(Vector3 scale);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    Vector3 position() const;
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation().Forward(); }
    Vector3 right() const { return rotation().Right(); }
    Vector3 up() const { return rotation().Up(); }

    // Turns forward towards the target point; nothing happens when it is this position.
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::Up());
    void Translate(Vector3 offset, bool inWorldSpace = false);
    void Rotate(Vector3 eulerDegrees, bool inWorldSpace = false);

    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector3 TransformDirection(Vector3 localDirection) const;
    Vector3 InverseTransformDirection(Vector3 worldDirection) const;

    // Hierarchy. Re-parenting keeps the world pose when asked to; a parent that
    // is this transform or one of its descendants is refused with a logged error.
    Transform* parent() const { return parentTransform; }
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();
    std::size_t childCount() const { return children.size(); }
    Transform* GetChild(std::size_t index) const;
    // Finds a descendant by name, or by a path of names joined by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    std::size_t GetSiblingIndex() const;

    // Euler angles (degrees, each in [0, 360)) of a rotation applied z, then x, then y.
    static Vector3 ToEulerAngles(Quaternion rotation);

private:
    friend class Engine;
    void DetachChild(Transform& child);

    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<Transform*> children;
    Vector3 localPositionValue;
    Quaternion localRotationValue;
    Vector3 localScaleValue = Vector3::One();
};

}  // namespace sf
