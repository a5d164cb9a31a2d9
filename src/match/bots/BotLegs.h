// How a bot's first-person body gets about and keeps a gun ready, online and
// offline alike: it walks the navigation mesh toward a goal (a new path every
// 0.8 s, or at once when the goal moves by more than 3 m), faces where it walks
// while it has nothing to aim at, jumps when it has been stuck for 1.5 s,
// reloads an empty weapon, and takes the shotgun up close, the rifle further
// out, and the knife when both are dry.
#pragma once

#include "match/bots/BotPlayerInput.h"
#include "platform/navigation/NavMeshPath.h"

namespace sf {

class FirstPersonPlayer;
class Transform;

class BotLegs {
public:
    static constexpr float kRepathSeconds = 0.8f;
    static constexpr float kRepathDistance = 3.0f;
    static constexpr float kShortGunRange = 9.0f;

    // The stick that walks `body` (its view from `camera`, when it has one) toward
    // `goal` along the mesh; zero when there is no way on or the goal is reached.
    Vector2 StickToward(const Transform& body, const Transform* camera, Vector3 goal, float seconds,
                        BotPlayerInput& input);
    // Watches a walking body: true (and a jump pressed) once it has stood still for
    // 1.5 s while the stick pushed it; the path is made anew then.
    bool CheckStuck(Vector3 foot, bool isWalking, float seconds, BotPlayerInput& input);
    // Reloads, or switches to the weapon that suits a target `enemyDistance` away.
    void HandleWeapons(FirstPersonPlayer& body, float enemyDistance, float seconds, BotPlayerInput& input);
    // Forgets the path (the body is gone).
    void Forget() { path.ClearCorners(); }

private:
    NavMeshPath path;
    Vector3 pathGoal;
    float repathIn = 0;
    Vector3 lastPosition;
    float stuckSeconds = 0;
    float weaponCooldown = 0;
};

}  // namespace sf
