/*
 * Runs the objects and components of one game world frame by frame. StepFrame updates the time
 * values, then goes through posted work, scene loads, Start calls, fixed steps and the frame
 * hooks, and ends with destruction. The objects list owns the objects, while the frame lists and
 * queues hold raw pointers. Destruction therefore has three stages: a request marks and queues,
 * DestroyNow runs the last hooks and sets isFreed, and FreeDestroyed purges the raw pointers
 * before it deletes. While awakeBatchDepth is above zero, activations are queued until the
 * outermost build ends.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/Log.h"

namespace sf {
namespace {

// A plain pointer without ownership: the first engine constructed or a MakeCurrent call sets it,
// and the destructor of the engine it names clears it.
Engine* currentEngine = nullptr;

// Frame arithmetic adds floats into doubles; this absorbs their rounding.
constexpr double kTimeTolerance = 1e-7;
// OnDestroy may destroy more; past this many rounds something loops forever.
constexpr int kMaximumDestroyRounds = 64;

// Stops an exception at the hook that threw it, so the caller goes on with the next component and
// the frame completes. The component must still have its owner, whose name goes into the log.
template <class Call>
void CallGuarded(const char* hookName, const Component& component, Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        LogError(std::string("Exception in ") + hookName + " on '" + component.gameObject().name() +
                 "': " + error.what());
    } catch (...) {
        LogError(std::string("Exception in ") + hookName + " on '" + component.gameObject().name() + "'");
    }
}

// Scene builds and Instantiate hold Awake back until the whole build is done.
class AwakeBatchScope {
public:
    // A counter rather than a flag, because builds nest: an Instantiate inside a scene build goes
    // from 1 to 2 and back to 1, and activation stays held. The destructor lowers it even when a
    // build throws.
    explicit AwakeBatchScope(int& depth) : depth(depth) { ++depth; }
    ~AwakeBatchScope() { --depth; }
    AwakeBatchScope(const AwakeBatchScope&) = delete;
    AwakeBatchScope& operator=(const AwakeBatchScope&) = delete;

private:
    int& depth;
};

}  // namespace

// Without a clock in the settings the engine reads its own, which StepFrame then advances itself.
Engine::Engine(EngineSettings settingsIn)
    : settings(settingsIn), clock(settingsIn.clock ? settingsIn.clock : &ownClock) {
    // A step of zero would never drain the accumulator in RunFixedSteps, so unusable values are
    // replaced before anything reads them.
    if (!std::isfinite(settings.fixedDeltaTime) || settings.fixedDeltaTime <= 0)
        settings.fixedDeltaTime = 0.02f;
    if (!std::isfinite(settings.maximumDeltaTime) || settings.maximumDeltaTime <= 0) {
        settings.maximumDeltaTime = 1.0f / 3.0f;
    }
    // With a limit of 0 the fixed loop would drop its backlog before running a single step.
    settings.maximumFixedStepsPerFrame = std::max(1, settings.maximumFixedStepsPerFrame);
    clockStart = clock->Seconds();
    timeValue.fixedDeltaTime = settings.fixedDeltaTime;
    timeValue.maximumDeltaTime = settings.maximumDeltaTime;
    objects.reserve(1024);
    updateList.reserve(1024);
    // A second engine does not take over by itself; it needs MakeCurrent.
    if (!currentEngine) currentEngine = this;
}

Engine::~Engine() {
    // OnDestroy may create objects; tear down until nothing is left.
    for (int round = 0; round < kMaximumDestroyRounds; ++round) {
        // Roots are gathered first because DestroyNow runs hooks that may create objects, which
        // can reallocate the list being walked.
        std::vector<GameObject*> roots;
        for (const auto& object : objects) {
            if (!object->isFreed && !object->transform().parent()) roots.push_back(object.get());
        }
        if (roots.empty()) break;
        for (GameObject* root : roots) {
            // Freed objects stay allocated until FreeDestroyed below, so this check can still read
            // a root that an earlier teardown took along.
            if (!root->isFreed) DestroyNow(*root);
        }
        FreeDestroyed();
    }
    routineScheduler.StopAll();
    routineScheduler.FreeStopped();
    // Destroying an engine that is not current leaves the current one in place.
    if (currentEngine == this) currentEngine = nullptr;
}

Engine* Engine::Current() { return currentEngine; }

void Engine::MakeCurrent() { currentEngine = this; }

// ---- Frames and time

void Engine::StepFrame(float deltaSeconds) {
    // A hook that stepped the engine would start a second pass over lists the outer frame is still
    // walking.
    if (isInFrame) {
        LogError("StepFrame called from inside a frame; ignored");
        return;
    }
    // A bad or negative time still gives a full frame, one in which no time passes.
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0) deltaSeconds = 0;
    isInFrame = true;

    // The own clock takes the whole step, while game time takes the capped one. With a step of
    // 1.0, a maximum of 0.25 and time scale 0.5, real time gains 1.0, unscaledTime 0.25 and time
    // 0.125.
    if (clock == &ownClock) ownClock.Advance(deltaSeconds);
    const float unscaled = std::min(deltaSeconds, settings.maximumDeltaTime);
    ++timeValue.frameCount;
    timeValue.unscaledDeltaTime = unscaled;
    timeValue.deltaTime = unscaled * timeValue.timeScale;
    timeValue.unscaledTime += unscaled;
    timeValue.time += timeValue.deltaTime;
    timeValue.realtimeSinceStartup = clock->Seconds() - clockStart;

    // The order matters. Scene loads come before RunStarts, so a scene activated in this frame
    // also gets its Start and first Update in it. Delayed calls and routines run before
    // LateUpdate, which therefore sees what they changed. Destruction comes last, when no frame
    // list is being walked.
    mainThreadQueue->RunPending();
    RunFrameStartHooks();
    ProcessSceneLoads();
    RunStarts();
    RunFixedSteps();
    RunFrameHook(updateList, [](Component& component) { component.Update(); });
    delayedCallList.RunDue();
    routineScheduler.ResumeDue();
    RunFrameHook(lateUpdateList, [](Component& component) { component.LateUpdate(); });
    ProcessDestroys();
    FreeDestroyed();

    isInFrame = false;
}

int Engine::AddFrameStartHook(std::function<void()> hook) {
    // An empty hook is not stored, and the 0 returned marks that.
    if (!hook) return 0;
    frameStartHooks.emplace_back(++lastFrameStartHookId, std::move(hook));
    return lastFrameStartHookId;
}

void Engine::RemoveFrameStartHook(int id) {
    std::erase_if(frameStartHooks, [id](const auto& entry) { return entry.first == id; });
}

void Engine::RunFrameStartHooks() {
    // By id: a hook may add hooks (they run from the next frame) or remove any.
    std::vector<int> ids;
    for (const auto& entry : frameStartHooks) ids.push_back(entry.first);
    for (const int id : ids) {
        // Looked up again for each id, because an earlier hook may have removed this one or moved
        // the entries.
        const auto found = std::find_if(frameStartHooks.begin(), frameStartHooks.end(),
                                        [id](const auto& entry) { return entry.first == id; });
        if (found == frameStartHooks.end()) continue;
        // Copied so that a hook that removes itself does not destroy the function while it is
        // running.
        const std::function<void()> hook = found->second;
        try {
            hook();
        } catch (const std::exception& error) {
            LogError(std::string("Exception in a frame start hook: ") + error.what());
        }
    }
}

void Engine::RunFor(float seconds, float deltaSeconds) {
    if (!std::isfinite(seconds) || !std::isfinite(deltaSeconds) || deltaSeconds <= 0) {
        LogError("RunFor needs finite seconds and a positive frame time");
        return;
    }
    // Only whole frames are run, so the total can exceed the request: 1 s at 0.3 s gives
    // ceil(3.33) = 4 frames, 1.2 s in all. The small subtraction keeps a slight rounding excess
    // from adding a frame. Negative seconds run none.
    const auto frames = static_cast<std::int64_t>(std::ceil(seconds / deltaSeconds - 1e-6));
    for (std::int64_t i = 0; i < frames; ++i) StepFrame(deltaSeconds);
}

void Engine::SetTimeScale(float scale) {
    // Zero is accepted and holds scaled time, while unscaled and real time go on. A change made
    // during a frame first shows in the next frame's deltaTime.
    if (!std::isfinite(scale) || scale < 0) {
        LogError("SetTimeScale(" + std::to_string(scale) +
                 "): the time scale must be finite and not negative");
        return;
    }
    timeValue.timeScale = scale;
}

void Engine::SetFixedDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0001f) {
        LogError("SetFixedDeltaTime(" + std::to_string(seconds) +
                 "): the fixed step must be at least 0.0001 s");
        return;
    }
    // The two copies must stay equal: the fixed loop steps by the setting, and readers of the time
    // values see the other.
    settings.fixedDeltaTime = seconds;
    timeValue.fixedDeltaTime = seconds;
}

void Engine::SetTargetFrameRate(int framesPerSecond) { targetFrameRateValue = framesPerSecond; }

void Engine::RunFixedSteps() {
    // Time that does not fill a step is carried over. With step 0.02 and frames of 0.05, the first
    // frame runs two steps and keeps 0.01; the next starts from 0.06 and runs three.
    fixedAccumulator += timeValue.deltaTime;
    const double step = settings.fixedDeltaTime;
    // Kept because deltaTime holds the fixed step while the steps run; it is put back after each
    // one so that Update reads the frame's own value.
    const float frameDelta = timeValue.deltaTime;
    int steps = 0;
    while (fixedAccumulator + kTimeTolerance >= step) {
        // The remainder keeps its phase. With a limit of 5, step 0.02 and 0.25 accumulated, five
        // steps leave 0.15, which is cut to 0.01.
        if (steps == settings.maximumFixedStepsPerFrame) {
            // Too slow to catch up: drop the backlog rather than spiral.
            fixedAccumulator = std::fmod(fixedAccumulator, step);
            break;
        }
        fixedAccumulator -= step;
        ++steps;
        timeValue.isInFixedStep = true;
        timeValue.deltaTime = settings.fixedDeltaTime;
        timeValue.fixedTime += step;
        RunFrameHook(fixedUpdateList, [](Component& component) { component.FixedUpdate(); });
        // Runs after the FixedUpdate calls of this step, with deltaTime and isInFixedStep still
        // set for it.
        if (fixedStepHook) {
            try {
                fixedStepHook(settings.fixedDeltaTime);
            } catch (const std::exception& error) {
                LogError(std::string("Exception in the fixed step hook: ") + error.what());
            }
        }
        timeValue.isInFixedStep = false;
        timeValue.deltaTime = frameDelta;
    }
    // The tolerance can let a step start slightly early, which leaves a tiny negative rest.
    if (fixedAccumulator < 0) fixedAccumulator = 0;
}

template <class Hook>
void Engine::RunFrameHook(std::vector<Component*>& list, Hook hook) {
    // Index loop over the entries present at the start: components added by a
    // hook are appended and have not started yet; freed ones stay until the end of the frame.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& component = *list[i];
        // Checked just before each call, since a hook earlier in the same pass may have disabled,
        // deactivated or destroyed this component.
        if (!component.hasStarted || component.destroyRequested || component.owner->destroyRequested ||
            !component.isActiveAndEnabled()) {
            continue;
        }
        CallGuarded("a frame hook", component, [&] { hook(component); });
    }
}

// ---- Component life cycle

void Engine::OnComponentAttached(Component& component) {
    // Listed even while inactive; RunFrameHook filters by state. The callbacks bits must be set
    // before this point, as nothing here adds the component to a list later.
    if (component.callbacks & Component::kFixedUpdate) fixedUpdateList.push_back(&component);
    if (component.callbacks & Component::kUpdate) updateList.push_back(&component);
    if (component.callbacks & Component::kLateUpdate) lateUpdateList.push_back(&component);
    if (component.owner->activeInHierarchy()) ActivateComponent(component);
}

void Engine::ActivateComponent(Component& component) {
    // Nothing on its way out wakes or enables again: OnDestroy must follow OnDisable.
    if (component.isFreed || component.destroyRequested || component.owner->destroyRequested) return;
    // A component can be queued twice, for example when it is disabled and enabled again during a
    // build. The hasAwoken and isEnableNotified flags keep the second pass from repeating its
    // hooks.
    if (awakeBatchDepth > 0) {
        awakeBatch.push_back(&component);
        return;
    }
    if (!component.hasAwoken) {
        // Set before the call, so an Awake that disables and re-enables its own component does not
        // wake it a second time.
        component.hasAwoken = true;
        CallGuarded("Awake", component, [&] { component.Awake(); });
    }
    // Awake may have disabled, deactivated or destroyed it.
    if (component.isEnableNotified || !component.isActiveAndEnabled() || component.destroyRequested) return;
    component.isEnableNotified = true;
    CallGuarded("OnEnable", component, [&] { component.OnEnable(); });
    // Start waits for RunStarts. The waiting flag keeps a component that is toggled several times
    // from entering the list more than once.
    if (!component.hasStarted && !component.isWaitingToStart) {
        component.isWaitingToStart = true;
        startList.push_back(&component);
    }
}

void Engine::DeactivateComponent(Component& component) {
    // Pairs each OnDisable with an earlier OnEnable: a component that was never enabled gets
    // neither. The flag is cleared before the hook, so a nested call returns here.
    if (!component.isEnableNotified) return;
    component.isEnableNotified = false;
    CallGuarded("OnDisable", component, [&] { component.OnDisable(); });
}

void Engine::OnObjectActivationChanged(GameObject& object, bool isActive) {
    // Components added by these hooks handle themselves in AttachComponent.
    const std::size_t count = object.components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& component = *object.components[i];
        if (component.isFreed) continue;
        if (isActive) {
            // Asked again for each component, because a hook of an earlier one may have switched
            // the object off.
            if (object.activeInHierarchy()) ActivateComponent(component);
        } else {
            DeactivateComponent(component);
            // Routines end here with the object's activity; SetEnabled goes through
            // DeactivateComponent alone and leaves them running.
            routineScheduler.StopAllOwnedBy(&component);
        }
    }
}

void Engine::FlushAwakeBatch() {
    // A nested build returns here and leaves its components to the outermost flush.
    if (awakeBatchDepth > 0) return;
    // Index loop: Awake may add components; with no batch open they activate at once.
    std::vector<Component*> batch;
    batch.swap(awakeBatch);
    for (Component* component : batch) {
        // An earlier Awake in the batch may have freed this component or deactivated its object.
        if (!component->isFreed && component->owner->activeInHierarchy()) ActivateComponent(*component);
    }
}

void Engine::RunStarts() {
    // Components that become enabled during these Start calls start next frame.
    std::vector<Component*> starting;
    starting.swap(startList);
    for (Component* component : starting) {
        // Cleared before the checks, so a component passed over because it is disabled can queue
        // again later.
        component->isWaitingToStart = false;
        if (component->hasStarted || component->isFreed || component->destroyRequested) continue;
        // Disabled again before its first frame: it queues again when re-enabled.
        if (!component->isActiveAndEnabled()) continue;
        // Set before Start runs, so disabling and enabling inside Start does not queue it again.
        // From here on RunFrameHook accepts the component.
        component->hasStarted = true;
        CallGuarded("Start", *component, [&] { component->Start(); });
    }
}

// ---- Objects

GameObject& Engine::CreateGameObject(std::string name) {
    // Each object has its own allocation, so the returned reference stays valid while the list
    // grows, until FreeDestroyed deletes the object.
    objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    return *objects.back();
}

void Engine::Destroy(GameObject& object, float delaySeconds) {
    if (&object.engine() != this) {
        LogError("Destroy of '" + object.name() + "': the object belongs to another engine");
        return;
    }
    // A delay that is zero, negative or not finite means the end of this frame.
    if (std::isfinite(delaySeconds) && delaySeconds > 0) {
        // Holds a reference that expires rather than a pointer, so an object destroyed earlier by
        // other means is passed over when its time comes. The due time is on scaled time, so a
        // time scale of 0 holds it back.
        delayedDestroys.push_back({object.ref(), {}, timeValue.time + delaySeconds});
        return;
    }
    RequestDestroy(object);
}

void Engine::Destroy(Component& component, float delaySeconds) {
    if (&component.engine() != this) {
        LogError("Destroy of a component on '" + component.gameObject().name() +
                 "': it belongs to another engine");
        return;
    }
    if (std::isfinite(delaySeconds) && delaySeconds > 0) {
        delayedDestroys.push_back({{}, component.ref(), timeValue.time + delaySeconds});
        return;
    }
    RequestDestroy(component);
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform().root().gameObject();
    if (&root != &object) {
        LogWarning("DontDestroyOnLoad of '" + object.name() +
                   "': only root objects survive; keeping its root '" + root.name() + "'");
    }
    // Set on the root because ActivateScene looks at roots alone, and a child shares the fate of
    // its root.
    root.survivesSceneLoads = true;
}

GameObject* Engine::Find(std::string_view name, bool includeInactive) const {
    // Walks the objects in creation order, so the oldest match wins when names repeat. Objects
    // already marked for destruction are passed over, though they still exist until the end of the
    // frame.
    for (const auto& object : objects) {
        if (object->destroyRequested || (!includeInactive && !object->activeInHierarchy())) continue;
        if (object->name() == name) return object.get();
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (const auto& object : objects) {
        if (!object->destroyRequested && object->activeInHierarchy() && object->CompareTag(tag))
            return object.get();
    }
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& object : objects) {
        if (!object->destroyRequested && object->activeInHierarchy() && object->CompareTag(tag)) {
            found.push_back(object.get());
        }
    }
    return found;
}

// ---- Destruction

void Engine::RequestDestroy(GameObject& object) {
    if (object.destroyRequested || object.isFreed) return;
    // The request covers the hierarchy as it is now: children go with their parent
    // even if moved away before the end of the frame, and are hidden from finds at once.
    auto mark = [this](auto& self, GameObject& at) -> void {
        // A marked object had its children marked at the same time, so its branch needs no second
        // walk.
        if (at.destroyRequested) return;
        at.destroyRequested = true;
        // The parent is queued before its children. Its DestroyNow normally takes them along, and
        // their own entries then return at the isFreed check.
        destroyQueue.push_back(&at);
        for (std::size_t i = 0; i < at.transform().childCount(); ++i) {
            self(self, at.transform().GetChild(i)->gameObject());
        }
    };
    mark(mark, object);
}

void Engine::RequestDestroy(Component& component) {
    if (component.destroyRequested || component.isFreed) return;
    component.destroyRequested = true;
    componentDestroyQueue.push_back(&component);
}

void Engine::DestroyComponentNow(Component& component) {
    if (component.isFreed) return;
    component.destroyRequested = true;
    DeactivateComponent(component);
    // OnDestroy answers Awake: a component whose object was never active gets neither.
    if (component.hasAwoken) CallGuarded("OnDestroy", component, [&] { component.OnDestroy(); });
    // Routines and delayed calls are dropped after OnDestroy, so those started inside that hook go
    // as well.
    routineScheduler.StopAllOwnedBy(&component);
    delayedCallList.CancelAll(&component);
    component.isFreed = true;
    // Ends the references handed out by ref(), while the memory stays until FreeDestroyed because
    // frame lists still point to it.
    component.life.reset();
    hasFreedComponents = true;
}

void Engine::DestroyNow(GameObject& object) {
    if (object.isFreed) return;
    object.destroyRequested = true;
    // Children first, so nothing below outlives what it hangs from.
    const auto destroyChildren = [&] {
        while (object.transform().childCount() > 0) {
            // Each nested call detaches the child from this object, which is what makes the loop
            // end. Taking the last child first also copes with hooks that add or remove children.
            DestroyNow(object.transform().GetChild(object.transform().childCount() - 1)->gameObject());
        }
    };
    destroyChildren();
    // Marked before any hook runs, so ActivateComponent refuses to wake or enable a sibling during
    // the teardown.
    for (auto& component : object.components) component->destroyRequested = true;
    // Every OnDisable before any OnDestroy, so siblings are still there to talk to.
    for (std::size_t i = 0; i < object.components.size(); ++i) {
        Component& component = *object.components[i];
        // Clears isEnableNotified, so OnDisable cannot be repeated later in the teardown.
        if (!component.isFreed) DeactivateComponent(component);
    }
    for (std::size_t i = 0; i < object.components.size(); ++i) {
        Component& component = *object.components[i];
        if (component.isFreed) continue;
        if (component.hasAwoken) CallGuarded("OnDestroy", component, [&] { component.OnDestroy(); });
        routineScheduler.StopAllOwnedBy(&component);
        delayedCallList.CancelAll(&component);
    }
    // The hooks above may have hung new objects below this one; they go too.
    destroyChildren();
    // References die now, so nothing reaches the torn-down object before it is deleted.
    for (auto& component : object.components) {
        component->isFreed = true;
        component->life.reset();
    }
    object.life.reset();
    if (Transform* parent = object.transform().parent()) {
        // Detached while both transforms still exist; the parent may live on and must not keep a
        // pointer to a deleted child.
        parent->DetachChild(object.transform());
        object.transform().parentTransform = nullptr;
    }
    // Just a mark: the object is deleted in FreeDestroyed, once the lists and queues have let go
    // of it.
    object.isFreed = true;
    hasFreedObjects = true;
    hasFreedComponents = true;
}

void Engine::ProcessDestroys() {
    for (auto& delayed : delayedDestroys) {
        if (timeValue.time + kTimeTolerance < delayed.due) continue;
        // A request only marks and queues and runs no hooks, so the list being walked does not
        // change.
        if (GameObject* object = delayed.object.Get()) RequestDestroy(*object);
        if (Component* component = delayed.component.Get()) RequestDestroy(*component);
        // Marks the entry as done. Real due times are a time plus a positive delay, so they are
        // not negative.
        delayed.due = -1;
    }
    std::erase_if(delayedDestroys, [](const DelayedDestroy& delayed) { return delayed.due < 0; });

    // OnDestroy may destroy more; those go in this same frame.
    for (int round = 0; round < kMaximumDestroyRounds; ++round) {
        if (destroyQueue.empty() && componentDestroyQueue.empty()) return;
        std::vector<GameObject*> objectsToDestroy;
        // The queues are emptied first, so whatever the hooks request lands in them for the next
        // round.
        objectsToDestroy.swap(destroyQueue);
        std::vector<Component*> componentsToDestroy;
        componentsToDestroy.swap(componentDestroyQueue);
        // Components requested on their own go first, while their object and its siblings are
        // still intact. DestroyNow then passes over them if the object goes too.
        for (Component* component : componentsToDestroy) DestroyComponentNow(*component);
        for (GameObject* object : objectsToDestroy) DestroyNow(*object);
    }
    // What is still queued stays there and is taken up again in the next frame.
    LogError("Destruction did not settle: OnDestroy keeps destroying more objects");
}

void Engine::FreeDestroyed() {
    // Most of the work below walks whole lists, so frames without any destruction skip it.
    if (!hasFreedComponents && !hasFreedObjects) return;
    // Routine frames may refer to their owners; free them first.
    routineScheduler.FreeStopped();
    const auto isFreedComponent = [](const Component* component) { return component->isFreed; };
    // The raw pointers leave every list before their targets are deleted further down; the tests
    // themselves read isFreed from those targets.
    std::erase_if(fixedUpdateList, isFreedComponent);
    std::erase_if(updateList, isFreedComponent);
    std::erase_if(lateUpdateList, isFreedComponent);
    std::erase_if(startList, isFreedComponent);
    std::erase_if(awakeBatch, isFreedComponent);
    std::erase_if(componentDestroyQueue, isFreedComponent);
    std::erase_if(destroyQueue, [](const GameObject* object) { return object->isFreed; });
    if (hasFreedComponents) {
        for (auto& object : objects) {
            // Only objects that live on need this; a freed object takes its components with it
            // when it is erased.
            if (!object->isFreed) std::erase_if(object->components, [](const auto& c) { return c->isFreed; });
        }
    }
    if (hasFreedObjects) std::erase_if(objects, [](const auto& object) { return object->isFreed; });
    hasFreedComponents = false;
    hasFreedObjects = false;
}

// ---- Scenes

void Engine::SetBuildList(std::vector<SceneDefinition> scenes) { buildList = std::move(scenes); }

int Engine::AddScene(SceneDefinition scene) {
    buildList.push_back(std::move(scene));
    // The position in the list is the build index that LoadScene expects.
    return static_cast<int>(buildList.size()) - 1;
}

int Engine::SceneIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList.size(); ++i) {
        // With repeated names the first scene in the list is found.
        if (buildList[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const std::string& Engine::activeSceneName() const {
    // Gives the returned reference something lasting to point at when no scene is active or the
    // list has become shorter than the active index.
    static const std::string none;
    return activeScene >= 0 && activeScene < sceneCount() ? buildList[activeScene].name : none;
}

bool Engine::LoadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        LogError("LoadScene(" + std::to_string(index) + "): no scene with this build index");
        return false;
    }
    // Only noted here; ProcessSceneLoads does the work. A second request before then replaces the
    // first.
    pendingSceneLoad = index;
    return true;
}

bool Engine::LoadScene(std::string_view name) {
    const int index = SceneIndexOf(name);
    if (index < 0) {
        LogError("LoadScene(\"" + std::string(name) + "\"): no scene with this name in the build list");
        return false;
    }
    return LoadScene(index);
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(int index) {
    if (index < 0 || index >= sceneCount()) {
        LogError("LoadSceneAsync(" + std::to_string(index) + "): no scene with this build index");
        return nullptr;
    }
    // At least one frame, which also keeps the progress division away from zero.
    auto operation = std::make_shared<SceneLoadOperation>(index, std::max(1, buildList[index].loadFrames));
    asyncLoads.push_back(operation);
    return operation;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string_view name) {
    const int index = SceneIndexOf(name);
    if (index < 0) {
        LogError("LoadSceneAsync(\"" + std::string(name) + "\"): no scene with this name in the build list");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

void Engine::ProcessSceneLoads() {
    // The request is cleared before the scene is built, so a LoadScene made during the build is
    // kept for the next frame.
    if (pendingSceneLoad >= 0) ActivateScene(std::exchange(pendingSceneLoad, -1));
    // Background loads advance together; they activate in the order they were asked
    // for, one per frame, and one held back holds back those behind it.
    bool mayActivate = true;
    // Index loop: a scene build or OnDestroy may ask for more loads.
    for (std::size_t i = 0; i < asyncLoads.size(); ++i) {
        // Holds its own share of the operation, because activating a scene may append to the list
        // and move its entries.
        const std::shared_ptr<SceneLoadOperation> operation = asyncLoads[i];
        operation->framesLoaded = std::min(operation->framesLoaded + 1, operation->loadFrames);
        // Loading fills the first 0.9 and activation sets 1. With three load frames the values are
        // 0.3, 0.6 and 0.9, and the load stays at 0.9 while activation is not allowed.
        operation->progressValue =
            0.9f * static_cast<float>(operation->framesLoaded) / static_cast<float>(operation->loadFrames);
        const bool isReady = operation->framesLoaded >= operation->loadFrames;
        if (mayActivate && isReady && operation->isActivationAllowed) {
            ActivateScene(operation->sceneIndex);
            operation->progressValue = 1;
            operation->isDoneValue = true;
        }
        // Cleared after the first entry whether or not it activated, so the front of the queue is
        // the sole candidate in a frame.
        mayActivate = false;
    }
    std::erase_if(asyncLoads, [](const auto& operation) { return operation->isDoneValue; });
}

void Engine::ActivateScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        LogError("Scene " + std::to_string(index) + " left the build list before it loaded");
        return;
    }
    // Collected before anything is destroyed, because the hooks may add to the objects list.
    std::vector<GameObject*> leaving;
    for (const auto& object : objects) {
        if (!object->isFreed && !object->transform().parent() && !object->survivesSceneLoads) {
            leaving.push_back(object.get());
        }
    }
    // Destroyed at once instead of queued, so the old scene's OnDestroy hooks finish before the
    // new scene is built.
    for (GameObject* object : leaving) DestroyNow(*object);
    FreeDestroyed();

    activeScene = index;
    const SceneDefinition& scene = buildList[index];
    if (scene.build) {
        // The scope ends before the flush below, which would return at once with the depth still
        // raised. After an exception, the objects built so far stay and are woken.
        AwakeBatchScope batch(awakeBatchDepth);
        try {
            scene.build(*this);
        } catch (const std::exception& error) {
            LogError("Exception while building scene \"" + scene.name + "\": " + error.what());
        }
    }
    FlushAwakeBatch();
}

// ---- Main thread

std::function<void(std::function<void()>)> Engine::MainThreadPoster() const {
    // The weak pointer lets the returned function outlive the engine; work posted after the queue
    // is gone is dropped.
    std::weak_ptr<MainThreadQueue> queue = mainThreadQueue;
    return [queue](std::function<void()> work) {
        if (auto live = queue.lock()) live->Post(std::move(work));
    };
}

// ---- Templates

GameObject* Engine::Instantiate(std::string_view path, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    const ObjectTemplate* objectTemplate = objectTemplates.Find(path);
    if (!objectTemplate) {
        const std::string reason = objectTemplates.WhyMissing(path);
        LogError("Object template not found: \"" + std::string(path) + "\"" +
                 (reason.empty() ? "" : ": " + reason));
        return nullptr;
    }
    // Copy: the template may register or replace templates while it builds.
    const ObjectTemplate copy = *objectTemplate;
    return Instantiate(copy, position, rotation, parent);
}

void Engine::BuildHoldingAwake(const std::function<void()>& build) {
    {
        AwakeBatchScope batch(awakeBatchDepth);
        try {
            build();
        } catch (const std::exception& error) {
            LogError(std::string("Exception while building objects: ") + error.what());
        }
    }
    // Outside the inner scope on purpose: the depth must be back down before the queued components
    // can wake.
    FlushAwakeBatch();
}

GameObject* Engine::Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    if (!objectTemplate) {
        LogError("Instantiate of an empty object template");
        return nullptr;
    }
    GameObject* root = nullptr;
    {
        AwakeBatchScope batch(awakeBatchDepth);
        try {
            root = objectTemplate(*this);
        } catch (const std::exception& error) {
            LogError(std::string("Exception while building an object template: ") + error.what());
        }
        // Parent and placement are set while activation is still held, so Awake already finds the
        // object where it belongs.
        if (root) {
            if (parent) root->transform().SetParent(parent, false);
            root->transform().SetPositionAndRotation(position, rotation);
        }
    }
    // Flushed even when the template threw or returned null, so components it had already created
    // are not left waiting.
    FlushAwakeBatch();
    if (!root) LogError("Object template built no object");
    return root;
}

}  // namespace sf
