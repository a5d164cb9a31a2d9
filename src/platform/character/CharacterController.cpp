#include "platform/character/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"

namespace sf {
namespace {

// The gap kept between the capsule and what it touches, so the next sweep
// does not start inside it.
constexpr float kSkin = 0.02f;
constexpr int kSlideIterations = 4;
// How far below the foot the ground still counts as under it.
constexpr float kGroundProbe = 0.06f;
// Enough pieces for any sane step; a larger move gets longer pieces, still swept.
constexpr int kMostPieces = 64;
constexpr float kTiny = 1e-5f;

Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

}  // namespace

void CharacterController::Awake() {
    capsule = GetComponent<Collider>();
    if (!capsule)
        capsule = gameObject().AddComponent<Collider>(CollisionShape::Capsule(radius, height),
                                                      Vector3{0, height * 0.5f, 0});
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) body = gameObject().AddComponent<Rigidbody>();
    // The controller moves the body; the solver must not.
    body->SetIsKinematic(true);
    body->SetFreezeRotation(true);
}

void CharacterController::SetVelocity(Vector3 velocity) {
    if (!velocity.IsFinite()) {
        LogError("CharacterController on '" + gameObject().name() + "': velocity is not finite, ignored");
        return;
    }
    velocityValue = velocity;
}

void CharacterController::AddVelocityChange(Vector3 change) { SetVelocity(velocityValue + change); }

PhysicsWorld* CharacterController::World() const {
    PhysicsScene* scene = PhysicsScene::Find(engine());
    return scene ? &scene->world() : nullptr;
}

bool CharacterController::IsWalkable(Vector3 normal) const {
    return normal.y >= std::cos(slopeLimit * kDegreesToRadians) - kTiny;
}

QueryFilter CharacterController::Filter() const {
    return {collisionMask, QueryTriggers::Ignore, capsule ? capsule->body() : BodyId::None};
}

bool CharacterController::IsSupport(const PhysicsWorld& world, const SweepResult& hit) const {
    if (!hit.isHit) return false;
    if (IsWalkable(hit.normal)) return true;
    // Walls and overhangs never carry the capsule.
    if (hit.normal.y < 0.05f) return false;
    // Look straight down just inside the edge for the face behind it.
    const Vector3 inward = -Horizontal(hit.normal).Normalized() * 0.02f;
    const auto face =
        world.Raycast(hit.point + inward + Vector3::Up() * 0.05f, -Vector3::Up(), 0.1f, Filter());
    return face && IsWalkable(face->normal);
}

void CharacterController::FixedUpdate() {
    if (!isSteppedByOwner) Step(engine().time().fixedDeltaTime);
}

void CharacterController::Step(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    const bool wasGrounded = isGroundedValue;
    if (useGravity) velocityValue += gravity * dt;
    const Vector3 before = transform().position();
    Move(velocityValue * dt);
    // Walking down a ramp or stairs keeps the foot on them instead of hopping.
    if (wasGrounded && !isGroundedValue && velocityValue.y <= 0) {
        if (PhysicsWorld* world = World()) {
            const Vector3 foot = transform().position();
            const SweepResult down = Sweep(*world, foot, -Vector3::Up(), stepHeight);
            if (IsSupport(*world, down)) {
                transform().SetPosition(foot - Vector3::Up() * down.distance);
                UpdateGround(*world, transform().position());
            }
        }
    }
    if (isGroundedValue && velocityValue.y < 0) velocityValue.y = 0;
    // A ceiling stops the rise.
    if (velocityValue.y > 0 && transform().position().y - before.y < velocityValue.y * dt * 0.5f)
        velocityValue.y = std::max(0.0f, (transform().position().y - before.y) / dt);
}

float CharacterController::Move(Vector3 displacement) {
    if (!displacement.IsFinite()) {
        LogError("CharacterController on '" + gameObject().name() + "': move is not finite, ignored");
        return 0;
    }
    const Vector3 start = transform().position();
    PhysicsWorld* world = World();
    if (!world) {
        // Nothing to collide with.
        transform().SetPosition(start + displacement);
        return displacement.Magnitude();
    }
    Vector3 foot = Depenetrate(*world, start);
    const float length = displacement.Magnitude();
    const int pieces = std::clamp(static_cast<int>(std::ceil(length / (radius * 0.5f))), 1, kMostPieces);
    const Vector3 piece = displacement / static_cast<float>(pieces);
    for (int i = 0; i < pieces; ++i) foot = MovePiece(*world, foot, piece);
    UpdateGround(*world, foot);
    transform().SetPosition(foot);
    return Distance(start, foot);
}

CharacterController::SweepResult CharacterController::Sweep(PhysicsWorld& world, Vector3 foot,
                                                            Vector3 direction, float distance) const {
    if (distance <= 0) return {0, false, {}, {}};
    const Vector3 center = foot + Vector3::Up() * (height * 0.5f);
    const auto hit = world.CapsuleCast(center, radius, height, direction, distance + kSkin, Filter());
    if (!hit) return {distance, false, {}, {}};
    return {std::clamp(hit->distance - kSkin, 0.0f, distance), true, hit->normal, hit->point};
}

Vector3 CharacterController::Slide(PhysicsWorld& world, Vector3 foot, Vector3 move, bool isVertical,
                                   bool& isBlockedByWall) {
    Vector3 remaining = move;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float length = remaining.Magnitude();
        if (length < kTiny) break;
        const Vector3 direction = remaining / length;
        const SweepResult sweep = Sweep(world, foot, direction, length);
        foot += direction * sweep.distance;
        if (!sweep.isHit) break;
        remaining -= direction * sweep.distance;
        Vector3 normal = sweep.normal;
        if (isVertical) {
            // Falling onto ground or rising into a ceiling ends the vertical move;
            // a steep slope lets it slide down.
            if (normal.y < 0 || IsSupport(world, sweep)) break;
        } else if (!IsWalkable(normal)) {
            // A wall or a slope too steep to climb: slide along it, never up it.
            normal = Horizontal(normal);
            if (normal.SqrMagnitude() < kTiny) break;
            normal = normal.Normalized();
            isBlockedByWall = true;
        }
        remaining -= normal * Dot(remaining, normal);
    }
    return foot;
}

Vector3 CharacterController::MovePiece(PhysicsWorld& world, Vector3 foot, Vector3 piece) {
    const Vector3 horizontal = Horizontal(piece);
    bool isBlocked = false;
    Vector3 walked = Slide(world, foot, horizontal, false, isBlocked);
    if (isBlocked && isGroundedValue && stepHeight > 0) {
        // A ledge: up by the step height, across, and down onto it.
        const SweepResult up = Sweep(world, foot, Vector3::Up(), stepHeight);
        bool isBlockedAbove = false;
        const Vector3 across =
            Slide(world, foot + Vector3::Up() * up.distance, horizontal, false, isBlockedAbove);
        const SweepResult down = Sweep(world, across, -Vector3::Up(), up.distance + kSkin);
        // The ledge must be within the step height; a higher edge merely grazed
        // by the round foot does not count.
        if (IsSupport(world, down) && down.point.y - foot.y <= stepHeight + kSkin) {
            const Vector3 stepped = across - Vector3::Up() * down.distance;
            if (Horizontal(stepped - foot).SqrMagnitude() > Horizontal(walked - foot).SqrMagnitude() + kTiny)
                walked = stepped;
        }
    }
    if (piece.y != 0) walked = Slide(world, walked, {0, piece.y, 0}, true, isBlocked);
    return walked;
}

Vector3 CharacterController::Depenetrate(PhysicsWorld& world, Vector3 foot) const {
    const QueryFilter filter = Filter();
    const CollisionShape shape = CollisionShape::Capsule(radius, height);
    for (int i = 0; i < 3; ++i) {
        const auto found = world.ComputePenetrations(shape, foot + Vector3::Up() * (height * 0.5f),
                                                     Quaternion::Identity(), filter);
        if (found.empty()) break;
        const auto deepest = std::max_element(found.begin(), found.end(),
                                              [](const auto& a, const auto& b) { return a.depth < b.depth; });
        if (deepest->depth <= 0 || !deepest->normal.IsFinite()) break;
        foot += deepest->normal.Normalized() * (deepest->depth + kSkin * 0.5f);
    }
    return foot;
}

void CharacterController::UpdateGround(PhysicsWorld& world, Vector3 foot) {
    const SweepResult down = Sweep(world, foot, -Vector3::Up(), kGroundProbe);
    isGroundedValue = IsSupport(world, down);
    groundNormalValue = isGroundedValue ? down.normal : Vector3::Up();
}

}  // namespace sf
