// The base of every behaviour attached to a GameObject. The engine calls the
// life-cycle hooks in this order: Awake (once, when first active), OnEnable,
// Start (once, before the component's first frame), then each frame FixedUpdate
// (zero or more fixed steps), Update, LateUpdate; OnDisable when it or its object
// stops being active; OnDestroy once at the end of the frame it was destroyed in.
// Contact hooks are called by the physics layer. Override only what you need.
// Adding or destroying components from any hook is safe: new components start
// next frame, destruction happens at the end of the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/Collision.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Routine.h"

namespace sf {

class Engine;
class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return isEnabled; }
    // Enabling or disabling calls OnEnable/OnDisable when the object is active.
    void SetEnabled(bool enable);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyRequested; }

    // Shorthands for the owner object's lookups.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Resumable routines. Starting one on an inactive object is a logged error and
    // returns an empty handle. Routines die with the component and stop when its
    // object becomes inactive; disabling the component alone does not stop them.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Named delayed calls on scaled time; they die with the component.
    //   Invoke("SetRespawedOk", 3.0f, [this] { SetRespawedOk(); });
    void Invoke(std::string name, float seconds, std::function<void()> call);
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Deferred to the end of the frame.
    void Destroy(GameObject& target, float delaySeconds = 0) const;
    void Destroy(Component& target, float delaySeconds = 0) const;

    ObjectRef<Component> ref() const { return {const_cast<Component*>(this), life}; }

    // Life-cycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contact hooks, called by the physics layer.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(GameObject&) {}
    virtual void OnTriggerStay(GameObject&) {}
    virtual void OnTriggerExit(GameObject&) {}

    // An event of the clip an Animator on this object plays (an attack's "OnAttack").
    virtual void OnAnimationEvent(std::string_view) {}

private:
    friend class Engine;
    friend class GameObject;

    enum Callback : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

    GameObject* owner = nullptr;
    std::shared_ptr<const void> life = std::make_shared<int>(0);
    unsigned callbacks = 0;  // which frame hooks the concrete type overrides
    bool isEnabled = true;
    bool hasAwoken = false;
    bool hasStarted = false;
    bool isWaitingToStart = false;
    bool isEnableNotified = false;  // OnEnable was the last of OnEnable/OnDisable called
    bool destroyRequested = false;
    bool isFreed = false;
};

// The frame hooks a component type overrides, so the engine only calls those.
// A hook that is declared but not public counts as overridden.
template <class T>
constexpr unsigned FrameCallbacksOf() {
    unsigned flags = 0;
    if constexpr (requires { &T::Update; }) {
        if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) flags |= 2;
    } else {
        flags |= 2;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) flags |= 4;
    } else {
        flags |= 4;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) flags |= 1;
    } else {
        flags |= 1;
    }
    return flags;
}

}  // namespace sf
