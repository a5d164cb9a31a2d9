// An object of a scene: a name, a tag, a layer (0-31), an active flag, a
// Transform with the parent/child hierarchy, and components. Created through
// Engine::CreateGameObject (or GameObject::Create on the running engine) and
// owned by the engine; destroyed at the end of the frame Destroy was called in.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Log.h"
#include "platform/engine/Collision.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Transform.h"

namespace sf {

class Engine;

class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // On the running engine (Engine::Current()); null with a logged error when none runs.
    static GameObject* Create(std::string name);
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    Engine& engine() const { return *engineRef; }
    Transform& transform() { return transformValue; }
    const Transform& transform() const { return transformValue; }

    const std::string& name() const { return nameValue; }
    void SetName(std::string name) { nameValue = std::move(name); }
    const std::string& tag() const { return tagValue; }
    void SetTag(std::string tag) { tagValue = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tagValue == tag; }
    int layer() const { return layerValue; }
    // Layers are 0-31; anything else is refused with a logged error.
    void SetLayer(int layer);

    bool activeSelf() const { return isActiveSelf; }
    bool activeInHierarchy() const { return isActiveInHierarchy; }
    // Activating or deactivating calls OnEnable/OnDisable down the hierarchy;
    // deactivating stops the routines of every component that goes inactive.
    void SetActive(bool active);

    bool isDestroyed() const { return destroyRequested; }
    bool isDontDestroyOnLoad() const { return survivesSceneLoads; }

    // Creates the component, wires it to this object and, when the object is
    // active, calls Awake and OnEnable at once (inside a scene build or an
    // Instantiate, once the whole build is done). Start follows next frame.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    std::size_t componentCount() const { return components.size(); }
    Component* GetComponentAt(std::size_t index) const {
        return index < components.size() ? components[index].get() : nullptr;
    }

    // Contact delivery for the physics layer: calls the hook on every active and
    // enabled component of this object.
    void SendCollision(ContactPhase phase, const Collision& collision);
    void SendTrigger(ContactPhase phase, GameObject& other);

    ObjectRef<GameObject> ref() const { return {const_cast<GameObject*>(this), life}; }

private:
    friend class Engine;
    friend class Transform;

    void AttachComponent(std::unique_ptr<Component> component, unsigned callbacks);
    void RefreshActiveInHierarchy();
    // Calls hook on each live component there was when the contact came; a hook's
    // exception is logged as hookKind's, so one faulty hook spoils no other.
    template <class Hook>
    void SendContact(const char* hookKind, Hook&& hook);

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive, bool firstOnly) const;

    Engine* engineRef;
    std::string nameValue;
    std::string tagValue = "Untagged";
    int layerValue = 0;
    bool isActiveSelf = true;
    bool isActiveInHierarchy = true;
    bool destroyRequested = false;
    bool survivesSceneLoads = false;
    bool isFreed = false;  // torn down; the engine deletes it at the end of the frame
    Transform transformValue{*this};
    std::vector<std::unique_ptr<Component>> components;
    std::shared_ptr<const void> life = std::make_shared<int>(0);
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    if (destroyRequested) {
        LogError("AddComponent on destroyed object '" + nameValue + "' refused");
        return nullptr;
    }
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* added = component.get();
    AttachComponent(std::move(component), FrameCallbacksOf<T>());
    return added;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components) {
        if (component->isFreed) continue;
        if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components) {
        if (component->isFreed) continue;
        if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
    return found;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& found, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !isActiveInHierarchy) return;
    for (const auto& component : components) {
        if (component->isFreed) continue;
        if (auto* match = dynamic_cast<T*>(component.get())) {
            found.push_back(match);
            if (firstOnly) return;
        }
    }
    for (std::size_t i = 0; i < transformValue.childCount(); ++i) {
        transformValue.GetChild(i)->gameObject().CollectInChildren(found, includeInactive, firstOnly);
        if (firstOnly && !found.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive, true);
    return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive, false);
    return found;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* at = &transformValue; at; at = at->parent()) {
        if (T* found = at->gameObject().GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}

}  // namespace sf
