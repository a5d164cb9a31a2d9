// The headless, deterministic game engine: owns every GameObject, runs the
// frame (posted main-thread work, pending scene loads, Start, fixed steps,
// Update, delayed calls, routines, LateUpdate, end-of-frame destruction), the build list of scenes,
// text resources and object templates. Tests drive it frame by frame with
// StepFrame/RunFor; the game runs it in real time through FrameLoop.
// One engine is "current" at a time (the first one created, until it dies) so
// static controller instances and GameObject::Find reach it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Math.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DelayedCalls.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/ObjectTemplates.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TextResources.h"
#include "platform/engine/Time.h"

namespace sf {

struct EngineSettings {
    // Real time source; null means a manual clock that StepFrame advances by each frame's delta.
    const Clock* clock = nullptr;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    // A slow frame runs at most this many fixed steps; the rest of the backlog is dropped.
    int maximumFixedStepsPerFrame = 8;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    // Destroys every object (OnDisable, OnDestroy) and stops every routine.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine, or null.
    static Engine* Current();
    void MakeCurrent();

    // ---- Frames and time
    // Runs one frame that lasted deltaSeconds of unscaled time (clamped to maximumDeltaTime).
    void StepFrame(float deltaSeconds);
    // Runs frames of deltaSeconds until `seconds` of unscaled time have passed.
    void RunFor(float seconds, float deltaSeconds);
    const Time& time() const { return timeValue; }
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds);
    int targetFrameRate() const { return targetFrameRateValue; }
    void SetTargetFrameRate(int framesPerSecond);
    void Quit() { isQuitRequestedValue = true; }
    bool isQuitRequested() const { return isQuitRequestedValue; }
    // Called after FixedUpdate at every fixed step with the fixed delta; the physics
    // world steps here and delivers its contacts.
    void SetFixedStepHook(std::function<void(float)> hook) { fixedStepHook = std::move(hook); }
    // Called at the start of every frame, after the posted main-thread work and
    // before scene loads; input layers publish the frame's touches here.
    // Returns an id for RemoveFrameStartHook.
    int AddFrameStartHook(std::function<void()> hook);
    void RemoveFrameStartHook(int id);

    // ---- Objects
    GameObject& CreateGameObject(std::string name);
    // Destruction happens at the end of the current frame (of the next one when
    // called between frames), or once delaySeconds of scaled time have passed.
    // Destroying an object takes its children as they are at the request.
    void Destroy(GameObject& object, float delaySeconds = 0);
    void Destroy(Component& component, float delaySeconds = 0);
    // Keeps a root object (and its children) alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // Lookups over active objects (and with includeInactive, inactive ones too).
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // The first component of type T on an object with this name.
    template <class T>
    T* FindComponentOnObject(std::string_view objectName, bool includeInactive = false) const;
    std::size_t objectCount() const { return objects.size(); }

    // ---- Scenes
    // Replaces the build list; a scene's index is its place in the list.
    void SetBuildList(std::vector<SceneDefinition> scenes);
    int AddScene(SceneDefinition scene);
    int sceneCount() const { return static_cast<int>(buildList.size()); }
    int SceneIndexOf(std::string_view name) const;
    // Loads at the start of the next frame: destroys the objects of the current
    // scene (not those kept with DontDestroyOnLoad) and builds the new one.
    // An unknown scene is a logged error and false.
    bool LoadScene(int index);
    bool LoadScene(std::string_view name);
    // Loads in the background; null with a logged error for an unknown scene.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    int activeSceneIndex() const { return activeScene; }
    const std::string& activeSceneName() const;

    // ---- Main thread
    void PostToMainThread(std::function<void()> work) { mainThreadQueue->Post(std::move(work)); }
    // A poster for services that finish on other threads; safe to call after the engine is gone.
    std::function<void(std::function<void()>)> MainThreadPoster() const;

    // ---- Resources and templates
    TextResources& resources() { return textResources; }
    const TextResources& resources() const { return textResources; }
    ObjectTemplates& templates() { return objectTemplates; }
    // Builds the template at a pose (under a parent when given). Awake runs once
    // the whole template is built. Null with a logged error when it is missing.
    GameObject* Instantiate(std::string_view path, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // Runs `build` with Awake held back until it returns, as a scene build and an
    // Instantiate do, so components built from data see their settings in Awake.
    void BuildHoldingAwake(const std::function<void()>& build);

    // ---- Routines and delayed calls (used through Component)
    RoutineScheduler& routines() { return routineScheduler; }
    DelayedCalls& delayedCalls() { return delayedCallList; }

private:
    friend class GameObject;
    friend class Component;

    struct DelayedDestroy {
        ObjectRef<GameObject> object;
        ObjectRef<Component> component;
        double due = 0;
    };

    // Component life cycle
    void OnComponentAttached(Component& component);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void OnObjectActivationChanged(GameObject& object, bool isActive);
    void FlushAwakeBatch();
    void RunStarts();
    void RunFixedSteps();
    void RunFrameStartHooks();
    template <class Hook>
    void RunFrameHook(std::vector<Component*>& list, Hook hook);

    // Destruction
    void RequestDestroy(GameObject& object);
    void RequestDestroy(Component& component);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void ProcessDestroys();
    void FreeDestroyed();

    // Scenes
    void ProcessSceneLoads();
    void ActivateScene(int index);

    EngineSettings settings;
    ManualClock ownClock;
    const Clock* clock;
    double clockStart = 0;
    Time timeValue;
    double fixedAccumulator = 0;
    int targetFrameRateValue = 60;
    bool isQuitRequestedValue = false;
    bool isInFrame = false;
    std::function<void(float)> fixedStepHook;
    std::vector<std::pair<int, std::function<void()>>> frameStartHooks;
    int lastFrameStartHookId = 0;

    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> fixedUpdateList;
    std::vector<Component*> updateList;
    std::vector<Component*> lateUpdateList;
    std::vector<Component*> startList;
    std::vector<Component*> awakeBatch;
    int awakeBatchDepth = 0;
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    std::vector<DelayedDestroy> delayedDestroys;
    bool hasFreedComponents = false;
    bool hasFreedObjects = false;

    RoutineScheduler routineScheduler{timeValue};
    DelayedCalls delayedCallList{timeValue};
    std::shared_ptr<MainThreadQueue> mainThreadQueue = std::make_shared<MainThreadQueue>();

    std::vector<SceneDefinition> buildList;
    int activeScene = -1;
    int pendingSceneLoad = -1;
    std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads;

    TextResources textResources;
    ObjectTemplates objectTemplates;
};

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    for (const auto& object : objects) {
        if (object->destroyRequested || (!includeInactive && !object->activeInHierarchy())) continue;
        for (T* component : object->GetComponents<T>()) found.push_back(component);
    }
    return found;
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (const auto& object : objects) {
        if (object->destroyRequested || (!includeInactive && !object->activeInHierarchy())) continue;
        if (T* component = object->GetComponent<T>()) return component;
    }
    return nullptr;
}

template <class T>
T* Engine::FindComponentOnObject(std::string_view objectName, bool includeInactive) const {
    for (const auto& object : objects) {
        if (object->destroyRequested || object->name() != objectName) continue;
        if (!includeInactive && !object->activeInHierarchy()) continue;
        if (T* component = object->GetComponent<T>()) return component;
    }
    return nullptr;
}

}  // namespace sf
