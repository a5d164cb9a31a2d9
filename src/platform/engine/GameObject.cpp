/*
 * Implements the object side of lifecycle and contact delivery, leaving creation and lookup to the
 * engine. The static functions fetch the running engine and forward to it. Activation flows from
 * SetActive into RefreshActiveInHierarchy, which tells the engine about this object before walking
 * its children. Both contact senders funnel through SendContact, which picks the receiving
 * components and contains their exceptions.
 */
#include "platform/engine/GameObject.h"

#include <exception>
#include <string>

#include "platform/engine/Engine.h"

namespace sf {
namespace {

Engine* RunningEngine(std::string_view operation) {
    Engine* engine = Engine::Current();
    if (!engine) LogError(std::string(operation) + " needs a running engine");
    return engine;
}

}  // namespace

// The engine is kept as a plain pointer, so it must outlive the object.
GameObject::GameObject(Engine& engine, std::string name) : engineRef(&engine), nameValue(std::move(name)) {}

// Members go in reverse order of declaration: life is dropped before the components, so references
// made by ref() already read null while component destructors run.
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    Engine* engine = RunningEngine("GameObject::Create");
    return engine ? &engine->CreateGameObject(std::move(name)) : nullptr;
}

GameObject* GameObject::Find(std::string_view name) {
    Engine* engine = RunningEngine("GameObject::Find");
    return engine ? engine->Find(name) : nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    Engine* engine = RunningEngine("GameObject::FindWithTag");
    return engine ? engine->FindWithTag(tag) : nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    Engine* engine = RunningEngine("GameObject::FindGameObjectsWithTag");
    return engine ? engine->FindGameObjectsWithTag(tag) : std::vector<GameObject*>{};
}

void GameObject::SetLayer(int layer) {
    // For example, 31 is accepted, while -1 and 32 leave the previous layer in place.
    if (layer < 0 || layer > 31) {
        LogError("SetLayer(" + std::to_string(layer) + ") of '" + nameValue + "': layers are 0-31");
        return;
    }
    layerValue = layer;
}

void GameObject::SetActive(bool active) {
    if (isFreed || isActiveSelf == active) return;
    isActiveSelf = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transformValue.parent();
    // The parent's flag already folds in its own ancestors, so one level is enough. A child
    // switched on under an inactive parent gets isActiveSelf true but stays inactive here, and no
    // hook runs.
    const bool isActive = isActiveSelf && (!parent || parent->gameObject().activeInHierarchy());
    // With no change here the descendants cannot change either, so the walk ends.
    if (isActive == isActiveInHierarchy) return;
    // Stored before the engine is told, so hooks that query or toggle this object see the new
    // state.
    isActiveInHierarchy = isActive;
    engineRef->OnObjectActivationChanged(*this, isActive);
    // A hook above may have re-parented or toggled things; children read the current state.
    for (std::size_t i = 0; i < transformValue.childCount(); ++i) {
        transformValue.GetChild(i)->gameObject().RefreshActiveInHierarchy();
    }
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, unsigned callbacks) {
    // Taken before the move below empties the pointer; the component itself stays at the same
    // address.
    Component& attached = *component;
    attached.owner = this;
    attached.callbacks = callbacks;
    components.push_back(std::move(component));
    // Comes last, because the engine needs a component that already has its owner and callbacks
    // and is in the list.
    engineRef->OnComponentAttached(attached);
}

template <class Hook>
void GameObject::SendContact(const char* hookKind, Hook&& hook) {
    // Index loop: a hook may add components, which only hear later contacts.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& component = *components[i];
        // Checked at each turn, so a component that an earlier hook disabled or destroyed misses
        // this same contact.
        if (component.destroyRequested || !component.isActiveAndEnabled()) continue;
        try {
            hook(component);
        } catch (const std::exception& error) {
            LogError(std::string("Exception in ") + hookKind + " hook on '" + nameValue + "': " + error.what());
        }
    }
}

void GameObject::SendCollision(ContactPhase phase, const Collision& collision) {
    // The lambda borrows its arguments by reference, which holds because SendContact calls it
    // before returning.
    SendContact("collision", [&](Component& component) {
        switch (phase) {
            case ContactPhase::Enter:
                component.OnCollisionEnter(collision);
                break;
            case ContactPhase::Stay:
                component.OnCollisionStay(collision);
                break;
            case ContactPhase::Exit:
                component.OnCollisionExit(collision);
                break;
        }
    });
}

void GameObject::SendTrigger(ContactPhase phase, GameObject& other) {
    SendContact("trigger", [&](Component& component) {
        switch (phase) {
            case ContactPhase::Enter:
                component.OnTriggerEnter(other);
                break;
            case ContactPhase::Stay:
                component.OnTriggerStay(other);
                break;
            case ContactPhase::Exit:
                component.OnTriggerExit(other);
                break;
        }
    });
}

}  // namespace sf
