// A weak reference to a GameObject or Component: Get() turns null once the
// target has really been destroyed (at the end of the frame it was destroyed in),
// so game code can keep references to other objects without dangling.
#pragma once

#include <memory>

namespace sf {

template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(T* target, std::weak_ptr<const void> life) : target(target), life(std::move(life)) {}

    T* Get() const { return life.expired() ? nullptr : target; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = ObjectRef(); }
    // The same reference as a derived type; empty when the target is not one.
    template <class U>
    ObjectRef<U> Cast() const {
        U* derived = dynamic_cast<U*>(Get());
        return derived ? ObjectRef<U>(derived, life) : ObjectRef<U>();
    }

private:
    T* target = nullptr;
    std::weak_ptr<const void> life;
};

}  // namespace sf
