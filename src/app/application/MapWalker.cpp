/*
 * Puts a playable first-person body into a map scene that is already built. It looks up the start
 * marker and the camera by object name, builds the body with its collider and footsteps, hangs the
 * camera and the weapon holder beneath it, and wires them all into the controller. Missing markers
 * or a missing camera are replaced by defaults, so the walker still appears.
 */
#include "app/application/MapWalker.h"

#include "combat/FPSPlayerOfflineController.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/CharacterController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Camera.h"

namespace sf {
namespace {

// Where the walker starts: the online maps' first spawn point, the zombie maps' player start, else the
// origin.
const Transform* StartPoint(Engine& engine) {
    // A ListSpawPos1 without children is passed over, and the search goes on to PlayerStartPos.
    if (const GameObject* spawns = engine.Find("ListSpawPos1");
        spawns && spawns->transform().childCount() > 0)
        return spawns->transform().GetChild(0);
    if (const GameObject* start = engine.Find("PlayerStartPos")) return &start->transform();
    return nullptr;
}

// Returns a camera object in either case: the map's own, given a Camera component if it lacks one,
// or a new one tagged MainCamera.
GameObject& SceneCamera(Engine& engine) {
    if (GameObject* camera = engine.Find("sceneCamera")) {
        if (!camera->GetComponent<Camera>()) camera->AddComponent<Camera>();
        return *camera;
    }
    LogWarning("The map has no sceneCamera; the walker brings its own");
    GameObject& camera = engine.CreateGameObject("sceneCamera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    return camera;
}

}  // namespace

FPSPlayerOfflineController* SpawnMapWalker(Engine& engine) {
    const Transform* start = StartPoint(engine);
    const Vector3 foot = start ? start->position() : Vector3{};
    // Upright whatever the marker's tilt: only its heading counts.
    const float heading = start ? start->eulerAngles().y : 0;

    GameObject& body = engine.CreateGameObject("FPSPlayerOffline");
    body.SetTag("Player");
    // A marker turned by (10, 90, 5) gives a body turned by (0, 90, 0).
    body.transform().SetPositionAndRotation(foot, Quaternion::Euler({0, heading, 0}));
    body.AddComponent<CharacterController>();
    auto* footsteps = body.AddComponent<AudioSource>();
    footsteps->clip = {"Footsteps", 0};

    GameObject& camera = SceneCamera(engine);
    // As a child of the body, the camera moves and turns with it; the local position then lifts it
    // from the feet to standing eye height.
    camera.transform().SetParent(&body.transform(), false);
    camera.transform().SetLocalPosition({0, FirstPersonPlayer::kStandCameraHeight, 0});
    camera.transform().SetLocalRotation(Quaternion::Identity());
    GameObject& holder = engine.CreateGameObject("WeaponOrder");
    // Under the camera, so that whatever the holder carries follows the view.
    holder.transform().SetParent(&camera.transform(), false);

    auto* player = body.AddComponent<FPSPlayerOfflineController>();
    // These pointers refer to objects in the same scene; the controller does not own them.
    player->playerCamera = &camera.transform();
    player->WeaponOrder = &holder.transform();
    player->footStepAudio = footsteps;
    player->SetHpMax(100);
    Log("Map walker at (" + std::to_string(foot.x) + ", " + std::to_string(foot.y) + ", " +
        std::to_string(foot.z) + ") from " +
        (start ? "\"" + start->gameObject().name() + "\"" : std::string("the origin")));
    return player;
}

}  // namespace sf
